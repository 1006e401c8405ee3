#pragma once

// Undo and Redo in the main window: the library's history applied to the panes, and the names
// the Edit menu gives the steps.

#include "main/panes/main_window_state.h"

#include <string>

// Takes back the last step, or takes the last undone step again, and shows what came back: its
// playlist selected and its rows selected and scrolled into view. Nothing happens without a step.
void UndoLastLibraryStep(MainWindowState& state);
void RedoLastLibraryStep(MainWindowState& state);

// The menu items' names: "Undo" or "Redo", then the step's name when there is one
// ("Undo Delete 3 Tracks").
std::wstring GetUndoCommandName();
std::wstring GetRedoCommandName();
