#include "ui_text/ui_text.h"

#include <cstddef>
#include <iterator>

namespace {

struct Translation {
    const wchar_t* english;
    const wchar_t* japanese;
};

// One row per UiText, in the order of its values. Pieces ending or beginning with a blank are joined with a
// value by their caller. The filter rows end in "\0\0" on top of the literal's own terminator: the dialogs
// stop at the first empty piece.
constexpr Translation Translations[] = {
    {L"&File", L"ファイル(&F)"},
    {L"&Playlist", L"プレイリスト(&P)"},
    {L"&Track", L"トラック(&T)"},
    {L"&Settings", L"設定(&S)"},
    {L"&Help", L"ヘルプ(&H)"},
    {L"&Language", L"言語(&L)"},
    // Each language is named in its own language, so the Language menu reads the same in both.
    {L"&English", L"&English"},
    {L"日本語(&J)", L"日本語(&J)"},
    {L"&Open Audio Files...", L"音声ファイルを開く(&O)..."},
    {L"&Import Playlist...", L"プレイリストをインポート(&I)..."},
    {L"&Export M3U8...", L"M3U8形式でエクスポート(&E)..."},
    {L"E&xit", L"終了(&X)"},
    {L"&New Playlist", L"新しいプレイリスト(&N)"},
    {L"&Rename Playlist", L"プレイリスト名の変更(&R)"},
    {L"&Delete Playlist", L"プレイリストを削除(&D)"},
    {L"&Organize Playlists...", L"プレイリストの整理(&O)..."},
    {L"&Get Metadata", L"メタデータを取得(&G)"},
    {L"Getting metadata", L"メタデータを取得中"},
    {L"Unable to start metadata retrieval.", L"メタデータの取得を開始できませんでした。"},
    {L"&Open in Explorer", L"エクスプローラーで開く(&O)"},
    {L"P&roperties", L"プロパティ(&R)"},
    {L"&Send to", L"アプリに送る(&S)"},
    {L"&Delete", L"削除(&D)"},
    {L"&Send To Applications...", L"アプリに送る一覧(&S)..."},
    {L"&Columns...", L"列の設定(&C)..."},
    {L"&EXTINF Format...", L"EXTINF形式(&E)..."},
    {L"Expand Only One &Group", L"グループを1つだけ展開(&G)"},
    {L"&Online Manual...", L"オンラインマニュアル(&O)..."},
    {L"&About Velmora...", L"Velmoraについて(&A)..."},
    {L"Playlist", L"プレイリスト"},
    {L"Track Columns", L"トラックの列"},
    {L"Title", L"タイトル"},
    {L"Artist", L"アーティスト"},
    {L"Album", L"アルバム"},
    {L"Duration", L"長さ"},
    {L"Comment", L"コメント"},
    {L"Path", L"パス"},
    {L"Track Number", L"トラック番号"},
    {L"Year", L"年"},
    {L"Genre", L"ジャンル"},
    {L"Album Artist", L"アルバムアーティスト"},
    {L"Disc Number", L"ディスク番号"},
    {L"Format", L"形式"},
    {L"Bitrate", L"ビットレート"},
    {L"Sample Rate", L"サンプルレート"},
    {L"File Size", L"ファイルサイズ"},
    {L"Date Modified", L"更新日時"},
    {L"Selected: ", L"選択: "},
    {L"Playlist: ", L"プレイリスト: "},
    {L" tracks / ", L"曲 / "},
    {L"Playlist Organizer", L"プレイリストの整理"},
    {L"Groups", L"グループ"},
    {L"Playlists", L"プレイリスト"},
    {L"Group", L"グループ"},
    {L"&New Group", L"新しいグループ(&N)"},
    {L"&Rename Group", L"グループ名の変更(&R)"},
    {L"&Delete Group", L"グループを削除(&D)"},
    {L"&Move to", L"移動先(&M)"},
    {L"Send To Applications", L"アプリに送る一覧"},
    {L"&Add", L"追加(&A)"},
    {L"&Edit", L"編集(&E)"},
    {L"&Remove", L"削除(&R)"},
    {L"&Close", L"閉じる(&C)"},
    {L"Name", L"名前"},
    {L"Executable", L"実行ファイル"},
    {L"Arguments", L"引数"},
    {L"&Browse...", L"参照(&B)..."},
    {L"OK", L"OK"},
    {L"Cancel", L"キャンセル"},
    {L"Add Send To Application", L"送り先アプリケーションの追加"},
    {L"Edit Send To Application", L"送り先アプリケーションの編集"},
    {L"Track Columns", L"トラックの列"},
    {L"Column", L"列"},
    {L"EXTINF Format", L"EXTINF形式"},
    {L"Preset:", L"プリセット:"},
    {L"&Artist - Title", L"アーティスト - タイトル(&A)"},
    {L"&Title", L"タイトル(&T)"},
    {L"Artist - Title - A&lbum", L"アーティスト - タイトル - アルバム(&L)"},
    {L"C&ustom", L"カスタム(&U)"},
    {L"Preview:", L"プレビュー:"},
    {L"Custom EXTINF Format", L"カスタムEXTINF形式"},
    // The field names are the format's syntax and stay untranslated.
    {L"Fields: {title}, {artist}, {album}, {comment}, {tracknumber}, {year}, {genre}",
     L"フィールド: {title}, {artist}, {album}, {comment}, {tracknumber}, {year}, {genre}"},
    {L"{albumartist}, {discnumber}, {format}, {bitrate}, {samplerate}, {filesize}, {datemodified}",
     L"{albumartist}, {discnumber}, {format}, {bitrate}, {samplerate}, {filesize}, {datemodified}"},
    {L"Velmora\n\nVersion ", L"Velmora\n\nバージョン "},
    {L"\n\nA playlist management application for Windows.", L"\n\nWindows用プレイリスト管理アプリケーション"},
    {L"About Velmora", L"Velmoraについて"},
    {L"Language setting saved.\nThe new language will be used after restarting Velmora.",
     L"言語設定を保存しました。\nVelmoraを再起動すると新しい言語が適用されます。"},
    {L"The language setting could not be saved.", L"言語設定を保存できませんでした。"},
    {L"No playlist selected.", L"プレイリストが選択されていません。"},
    {L"The Save dialog could not be opened.", L"保存ダイアログを開けませんでした。"},
    {L"The playlist was exported successfully.", L"プレイリストをエクスポートしました。"},
    {L"Failed to export the m3u8 playlist.", L"m3u8プレイリストのエクスポートに失敗しました。"},
    {L"The Open dialog could not be opened.", L"ファイルを開くダイアログを開けませんでした。"},
    {L"No playlist selected. Create a playlist first.",
     L"プレイリストが選択されていません。先にプレイリストを作成してください。"},
    {L"The application state could not be saved.", L"アプリの状態を保存できませんでした。"},
    {L"Name is required.", L"名前を入力してください。"},
    {L"Application names must be unique.", L"アプリケーション名が重複しています。"},
    {L"Executable is required.", L"実行ファイルを指定してください。"},
    {L"Executable must be an existing file.", L"実行ファイルには存在するファイルを指定してください。"},
    {L"Arguments are required: they hold %files% or %folder%, as listed under the box.",
     L"引数を入力してください。%files% または %folder% を含めます（入力欄の下の説明を参照）。"},
    {L"Arguments must contain exactly one of:\n%files%\n%folder%",
     L"引数には次のどちらか1つを指定してください:\n%files%\n%folder%"},
    {L"Up to 15 applications can be registered.", L"登録できるアプリケーションは15個までです。"},
    {L"Failed to send tracks to \"", L"「"},
    {L"\".", L"」への送信に失敗しました。"},
    {L"The selected tracks could not be expanded.", L"選択したトラックを展開できませんでした。"},
    {L"The configured executable does not exist.", L"設定された実行ファイルが存在しません。"},
    {L"Too many tracks to send in one command.", L"トラックが多すぎるため、1回のコマンドで送信できません。"},
    {L"Saved application state could not be loaded.\nA new session will be started.",
     L"保存されたアプリの状態を読み込めませんでした。\n新しいセッションを開始します。"},
    {L"Common Controls could not be initialized.", L"コモンコントロールを初期化できませんでした。"},
    {L"The window class could not be registered.", L"ウィンドウクラスを登録できませんでした。"},
    {L"The main window could not be created.", L"メインウィンドウを作成できませんでした。"},
    {L"Audio Files (*.mp3;*.flac;*.wav;*.m4a;*.ogg)\0*.mp3;*.flac;*.wav;*.m4a;*.ogg\0All Files (*.*)\0*.*\0\0",
     L"音声ファイル (*.mp3;*.flac;*.wav;*.m4a;*.ogg)\0*.mp3;*.flac;*.wav;*.m4a;*.ogg\0すべてのファイル (*.*)\0*.*\0\0"},
    {L"M3U8 Playlists (*.m3u8)\0*.m3u8\0All Files (*.*)\0*.*\0\0",
     L"M3U8プレイリスト (*.m3u8)\0*.m3u8\0すべてのファイル (*.*)\0*.*\0\0"},
    {L"Playlist Files (*.m3u;*.m3u8)\0*.m3u;*.m3u8\0All Files (*.*)\0*.*\0\0",
     L"プレイリストファイル (*.m3u;*.m3u8)\0*.m3u;*.m3u8\0すべてのファイル (*.*)\0*.*\0\0"},
    {L"Open Audio Files", L"音声ファイルを開く"},
    {L"Import Playlist", L"プレイリストのインポート"},
    {L"Export Playlist as M3U8", L"プレイリストをM3U8形式でエクスポート"},
    {L"Delete playlist \"", L"プレイリスト「"},
    {L"\"?", L"」を削除しますか？"},
    {L"Audio files will not be deleted.", L"音声ファイルは削除されません。"},
    {L"Delete group \"", L"グループ「"},
    {L"\"?", L"」を削除しますか？"},
    // Japanese puts the count first, so its prefix is empty.
    {L"Delete ", L""},
    {L" playlists?", L"個のプレイリストを削除しますか？"},
    {L"Group names must be non-empty and unique.", L"グループ名は空にできず、ほかのグループと重複できません。"},
    {L"The New group cannot be renamed.", L"「新規」グループの名前は変更できません。"},
    {L"No playlist is selected.\n\nLoad this file as a new playlist?\n\n",
     L"プレイリストが選択されていません。\n\nこのファイルを新しいプレイリストとして読み込みますか？\n\n"},
    {L"Load this playlist file?\n\n", L"このプレイリストファイルを読み込みますか？\n\n"},
    {L"\n\nYes: Add as a new playlist\nNo: Append to the current playlist\nCancel: Do nothing",
     L"\n\nはい: 新しいプレイリストとして追加\nいいえ: 現在のプレイリストへ追加\nキャンセル: 何もしない"},
    {L"Failed to load the playlist file.\nThe file must be a readable M3U8 or M3U playlist.",
     L"プレイリストファイルの読み込みに失敗しました。\n読み込み可能なM3U8またはM3Uのプレイリストを指定してください。"},
    {L"Remove \"", L"「"},
    {L"\" from Send To applications?", L"」をアプリに送る一覧から削除しますか？"},
    {L"Applications (*.exe)\0*.exe\0All Files (*.*)\0*.*\0\0",
     L"アプリケーション (*.exe)\0*.exe\0すべてのファイル (*.*)\0*.*\0\0"},
    {L"Select Application", L"アプリケーションの選択"},
    {L"The EXTINF format is invalid.", L"EXTINF形式が正しくありません。"},
    {L"Windows error ", L"Windowsエラー "},
    {L"Unable to open the online manual.", L"オンラインマニュアルを開けませんでした。"},
    // Added to StateLoadFailed: the unreadable file is copied aside before anything can replace it.
    {L"\n\nThe unreadable file was kept as:\n", L"\n\n読み込めなかったファイルは次の名前で保管しました:\n"},
    {L"\nIt can be repaired with \"velmora-cli state normalize\" or restored by hand.",
     L"\n\"velmora-cli state normalize\" で修復するか、手作業で元に戻せます。"},
    {L"\n\nThe unreadable file could not be kept; the next save will replace it.",
     L"\n\n読み込めなかったファイルを保管できませんでした。次の保存で置き換えられます。"},
    // Key names read the same in Japanese menus, as Windows writes them.
    {L"Ctrl", L"Ctrl"},
    {L"Alt", L"Alt"},
    {L"Enter", L"Enter"},
    {L"Del", L"Del"},
    // Before the file module's own English sentence, which is shown as it is in both languages.
    {L"\n\nReason: ", L"\n\n理由: "},
    // Around the state file's path when a folder stands in its place: no save can replace a folder.
    {L"Velmora cannot use its state file, because a folder has the same name:\n",
     L"状態ファイルと同じ名前のフォルダーがあるため、状態ファイルを使用できません:\n"},
    {L"\n\nA new session will be started, but nothing can be saved until that folder is moved or removed.",
     L"\n\n新しいセッションを開始しますが、このフォルダーを移動または削除するまで何も保存できません。"},
    // Ends the box shown when the save at closing fails; its buttons are Retry and Cancel.
    {L"\n\nRetry saves again. Cancel keeps Velmora open with all your changes, so that you can free disk "
     L"space or close the program that holds the file first.",
     L"\n\n[再試行] でもう一度保存します。[キャンセル] を選ぶと、変更をすべて残したまま Velmora を開いておきます。"
     L"先にディスクの空き領域を増やすか、ファイルを使用しているプログラムを閉じてください。"},
    // Added to the main window's caption while the library on disk is behind the window.
    {L" - not saved", L" - 未保存"},
    // The Edit menu. An undo item reads "Undo" and, after the separator, the name of its step.
    {L"&Edit", L"編集(&E)"},
    {L"&Undo", L"元に戻す(&U)"},
    {L"&Redo", L"やり直し(&R)"},
    {L" ", L": "},
    {L"New Playlist", L"新しいプレイリストの作成"},
    {L"Import Playlist", L"プレイリストのインポート"},
    {L"Rename Playlist", L"プレイリスト名の変更"},
    {L"Delete Playlist", L"プレイリストの削除"},
    // Around a count; Japanese puts the count first.
    {L"Delete ", L""},
    {L" Playlists", L" 個のプレイリストの削除"},
    {L"Move Playlist", L"プレイリストの移動"},
    {L"Move Playlists", L"プレイリストの移動"},
    {L"Move to Group", L"グループへの移動"},
    {L"New Group", L"新しいグループの作成"},
    {L"Rename Group", L"グループ名の変更"},
    {L"Delete Group", L"グループの削除"},
    {L"Move Group", L"グループの移動"},
    {L"Add ", L""},
    {L" Track", L" 曲の追加"},
    {L" Tracks", L" 曲の追加"},
    {L"Import ", L""},
    {L" Track", L" 曲のインポート"},
    {L" Tracks", L" 曲のインポート"},
    {L"Move Tracks", L"トラックの移動"},
    {L"Delete ", L""},
    {L" Track", L" 曲の削除"},
    {L" Tracks", L" 曲の削除"},
    {L"Get Metadata", L"メタデータの取得"},
    {L"Export M3U8", L"M3U8形式でのエクスポート"},
    // Around the row number of the first track an export cannot write; the track's path follows.
    {L"The playlist cannot be exported: the path or title of track ",
     L"プレイリストをエクスポートできません。トラック "},
    {L" holds a character that an M3U8 file cannot store, one half of a surrogate pair without the other.\n\n",
     L" のパスまたはタイトルに、M3U8ファイルに保存できない文字（対になっていないサロゲート）が含まれています。\n\n"},
    // Exporting with options: the commands, the step of an Export All, the export window and the profiles.
    {L"Export &All Playlists...", L"すべてのプレイリストをエクスポート(&A)..."},
    {L"Export &Profiles...", L"エクスポートのプロファイル(&P)..."},
    // Around a count; Japanese puts the count first.
    {L"Export ", L""},
    {L" Playlists", L" 個のプレイリストのエクスポート"},
    {L"Export Playlist", L"プレイリストのエクスポート"},
    {L"Export All Playlists", L"すべてのプレイリストのエクスポート"},
    {L"File:", L"ファイル:"},
    {L"Playlists:", L"プレイリスト:"},
    {L"All playlists", L"すべてのプレイリスト"},
    {L"Folder:", L"フォルダー:"},
    {L"Profile:", L"プロファイル:"},
    {L"Plain M3U8: absolute paths, UTF-8, CR LF", L"標準のM3U8（絶対パス、UTF-8、CR LF）"},
    {L"First lines of the file:", L"ファイルの最初の行:"},
    {L"Problems:", L"問題:"},
    {L"None.", L"ありません。"},
    {L"&Export", L"エクスポート(&E)"},
    {L"Choose a folder for the playlist files.", L"プレイリストファイルを保存するフォルダーを選択してください。"},
    // A problem: the file (in an Export All), then "Track", its number, what is wrong and the track's path.
    {L"Track ", L"トラック "},
    {L": on another drive or share, so it stays an absolute path: ", L"：別のドライブまたは共有にあるため、絶対パスのままになります: "},
    {L": the file's encoding cannot store its path or title, so it is left out: ",
     L"：ファイルのエンコードでパスまたはタイトルを保存できないため、書き込まれません: "},
    {L"The system code page is written to an .m3u8 file, which players read as UTF-8.",
     L"システムのコードページで .m3u8 ファイルに書き込みます。プレーヤーはこのファイルを UTF-8 として読みます。"},
    {L": ", L"："},
    {L"... and ", L"...ほか "},
    {L" more.", L" 件。"},
    // Asked before anything is written: the count of problems between the two.
    {L"Problems found: ", L"問題が見つかりました: "},
    {L". They are listed in the window. Write the files with them?", L" 件（一覧を参照）。このまま書き込みますか？"},
    {L"Files of these names already in the folder: ", L"フォルダーに既にある同じ名前のファイル: "},
    {L". Replace them?", L" 個。置き換えますか？"},
    {L"Velmora cannot write to this folder:\n", L"このフォルダーに書き込めません:\n"},
    {L"There are no playlists to export.", L"エクスポートするプレイリストがありません。"},
    // After an Export All: the count, the folder, and the files that could not be written.
    {L"Exported ", L""},
    {L" playlists to:\n", L" 個のプレイリストをエクスポートしました:\n"},
    {L"\n\nThese files could not be written:", L"\n\n次のファイルを書き込めませんでした:"},
    {L"Export Profiles", L"エクスポートのプロファイル"},
    {L"Add Export Profile", L"エクスポートのプロファイルの追加"},
    {L"Edit Export Profile", L"エクスポートのプロファイルの編集"},
    {L"Remove the export profile \"", L"エクスポートのプロファイル「"},
    {L"\"?", L"」を削除しますか？"},
    {L"Paths:", L"パス:"},
    {L"&Absolute", L"絶対パス(&A)"},
    {L"&Relative to the playlist file", L"プレイリストファイルからの相対パス(&R)"},
    {L"Replace the beginning of paths, one per line: FROM => TO", L"パスの先頭の置き換え（1行に1つ）: FROM => TO"},
    {L"Separator:", L"区切り文字:"},
    {L"\\ for &Windows", L"\\（Windows）(&W)"},
    {L"/ for p&hones, players and servers", L"/（スマートフォン、プレーヤー、サーバー）(&H)"},
    {L"Encoding:", L"エンコード:"},
    {L"UTF-8", L"UTF-8"},
    {L"UTF-8 with byte-order mark", L"UTF-8（BOM付き）"},
    {L"System code page, for .m3u files", L"システムのコードページ（.m3u ファイル用）"},
    {L"Line ends:", L"改行:"},
    {L"&CR LF for Windows", L"CR LF（Windows）(&C)"},
    {L"&LF for phones and servers", L"LF（スマートフォン、サーバー）(&L)"},
    {L"#&EXTINF lines with titles and lengths", L"タイトルと長さの #EXTINF 行(&E)"},
    {L"Give the profile a name that no other profile has.", L"ほかのプロファイルと異なる名前を付けてください。"},
    {L"Each line of the replacements needs the beginning of a path, \" => \" and the text that takes its place:\n",
     L"置き換えの各行には、パスの先頭、\" => \"、置き換える文字列が必要です:\n"},
    {L" track / ", L"曲 / "},
    {L"Some tracks have no known length: the total leaves them out.",
     L"長さが分からないトラックがあります。合計には含まれていません。"},
    {L"&New Playlist", L"新しいプレイリスト(&N)"},
    {L"&Append", L"追加(&A)"},
    {L"Sort &By", L"並べ替え(&B)"},
    {L"Re&verse Order", L"逆順にする(&V)"},
    {L"Sh&uffle", L"シャッフル(&U)"},
    {L"&Find...", L"検索(&F)..."},
    {L"Sort Tracks", L"トラックの並べ替え"},
    {L"Reverse Order", L"トラックを逆順にする"},
    {L"Shuffle", L"トラックのシャッフル"},
    {L"Find Tracks", L"トラックの検索"},
    {L"&Find in titles, artists, albums and paths:", L"タイトル、アーティスト、アルバム、パスから検索(&F)"},
    {L"&Show in Playlist", L"プレイリストで表示(&S)"},
    // After a count of the tracks found.
    {L" track found", L" 曲見つかりました"},
    {L" tracks found", L" 曲見つかりました"},
    // Copying, moving and removing duplicate tracks, and adding a folder.
    {L"Cu&t", L"切り取り(&T)"},
    {L"&Copy", L"コピー(&C)"},
    {L"&Paste", L"貼り付け(&P)"},
    {L"&Add to Playlist", L"プレイリストに追加(&A)"},
    {L"Add &Folder...", L"フォルダーを追加(&F)..."},
    {L"Remove D&uplicates", L"重複を削除(&U)"},
    // Step names around a count; Japanese puts the count first.
    {L"Paste ", L""},
    {L" Track", L" 曲の貼り付け"},
    {L" Tracks", L" 曲の貼り付け"},
    {L"Cut ", L""},
    {L" Track", L" 曲の切り取り"},
    {L" Tracks", L" 曲の切り取り"},
    {L"Copy ", L""},
    {L" Track to Playlist", L" 曲のプレイリストへのコピー"},
    {L" Tracks to Playlist", L" 曲のプレイリストへのコピー"},
    {L"Move ", L""},
    {L" Track to Playlist", L" 曲のプレイリストへの移動"},
    {L" Tracks to Playlist", L" 曲のプレイリストへの移動"},
    {L"Remove Duplicates", L"重複の削除"},
    // The question when tracks to add are already in the playlist: the count between the two.
    {L"Tracks already in this playlist: ", L"このプレイリストに既にあるトラック: "},
    {L". Add them again, or skip them?", L" 曲。もう一度追加しますか、それともスキップしますか？"},
    {L"&Add Again", L"もう一度追加(&A)"},
    {L"&Skip Them", L"スキップ(&S)"},
    {L"\n\nYes adds them again; No skips them.", L"\n\n[はい] でもう一度追加し、[いいえ] でスキップします。"},
    {L"Remove ", L""},
    {L" duplicate tracks from this playlist? The first of each stays.",
     L" 曲の重複したトラックをこのプレイリストから削除しますか？それぞれ最初の1曲は残ります。"},
    {L"This playlist has no duplicate tracks.", L"このプレイリストに重複したトラックはありません。"},
    {L"The clipboard holds nothing Velmora can paste: no tracks from this version of Velmora and no files.",
     L"クリップボードに貼り付けられるものがありません（このバージョンの Velmora のトラックもファイルもありません）。"},
    {L"The clipboard could not be used. Another program may be holding it; try again.",
     L"クリップボードを使用できませんでした。ほかのプログラムが使用している可能性があります。もう一度お試しください。"},
    {L"Choose the folder whose audio files to add, subfolders included.",
     L"追加する音声ファイルのフォルダーを選択してください（サブフォルダーも含みます）。"},
    {L"Adding a folder", L"フォルダーを追加中"},
    {L" files found", L" 個のファイルが見つかりました"},
    {L"The folder holds no audio files.", L"このフォルダーに音声ファイルはありません。"},
    {L"The folder could not be read.", L"フォルダーを読み取れませんでした。"},
    // After an Add Folder that met subfolders it could not read: the count between the two.
    {L"Subfolders that could not be read were skipped: ", L"読み取れなかったサブフォルダーをスキップしました: "},
    {L".", L" 個。"},
    // Missing files. Around a count; Japanese puts the count first.
    {L"Relink ", L""},
    {L" Track", L" 曲のパスの修復"},
    {L" Tracks", L" 曲のパスの修復"},
    {L"Remove ", L""},
    {L" Missing Track", L" 曲の見つからないトラックの削除"},
    {L" Missing Tracks", L" 曲の見つからないトラックの削除"},
    // The status line's end: " | 3 missing".
    {L" | ", L" | 見つからないファイル "},
    {L" missing", L" 件"},
    {L"&Check for Missing Files", L"見つからないファイルを確認(&C)"},
    {L"Find &Missing Files...", L"見つからないファイルを探す(&M)..."},
    // The Find Missing Files window. Words in braces stand for numbers put in by the window.
    {L"Find Missing Files", L"見つからないファイルを探す"},
    {L"&Selected playlist", L"選択したプレイリスト(&S)"},
    {L"&All playlists", L"すべてのプレイリスト(&A)"},
    {L"Folder", L"フォルダー"},
    {L"File", L"ファイル"},
    {L"Playlist", L"プレイリスト"},
    {L"Found", L"見つかったファイル"},
    {L"&Missing folder:", L"見つからないフォルダー(&M)"},
    {L"&Replace With...", L"置き換え先を選ぶ(&R)..."},
    {L"Search &Folder...", L"フォルダーを検索(&F)..."},
    {L"Also match by &tags", L"タグでも照合する(&T)"},
    {L"C&hoose File...", L"ファイルを選ぶ(&H)..."},
    {L"Remove from &Playlists", L"プレイリストから削除(&P)"},
    {L"Files found in the new folder: {found} of {total}.\n\nRelink them?",
     L"{total} 件中 {found} 件のファイルが新しいフォルダーで見つかりました。\n\nパスを修復しますか?"},
    {L"Missing files found: {found}. Files with several equal candidates: {tied}; choose one for each in the list."
     L"\n\nRelink the files found?",
     L"見つからないファイルのうち {found} 件が見つかりました。ほかに {tied} 件は候補が複数あるため、一覧で選んでください。"
     L"\n\n見つかったファイルのパスを修復しますか?"},
    {L"Searching… audio files listed: {count}", L"検索中: {count} 個の音声ファイル"},
    {L"The folder does not exist or cannot be read. Nothing was changed.",
     L"フォルダーが存在しないか、読み取れません。何も変更されていません。"},
    {L"There are no audio files in this folder. Nothing was changed.",
     L"このフォルダーには音声ファイルがありません。何も変更されていません。"},
    {L"None of the missing files were found there. Nothing was changed.",
     L"見つからないファイルはこのフォルダーにもありませんでした。何も変更されていません。"},
    {L"Remove {count} entries from their playlists? The files themselves are not touched.",
     L"{count} 件のエントリをプレイリストから削除しますか? ファイル自体は変更されません。"},
    {L"{count} files fit", L"候補 {count} 件"},
    {L"No files are missing.", L"見つからないファイルはありません。"},
    {L"Looking for missing files…", L"見つからないファイルを探しています…"},
    // Find Missing Files: folder picker prompts and a search result without ties
    {L"Choose the folder that now holds the files of the missing folder.",
     L"見つからないフォルダーのファイルが今あるフォルダーを選んでください。"},
    {L"Choose a folder to search for the missing files.", L"見つからないファイルを探すフォルダーを選んでください。"},
    {L"Missing files found: {found}.\n\nRelink them?",
     L"見つからないファイルのうち {found} 件が見つかりました。\n\nパスを修復しますか?"},
    // Damaged settings left out of a state file that otherwise loaded
    {L"Your library was loaded, but these settings were damaged and were left out:\n",
     L"ライブラリは読み込みましたが、次の設定は壊れていたため読み込みませんでした:\n"},
    {L"\n\nThe file as it was is kept as:\n", L"\n\n元のファイルは次の名前で保管しました:\n"},
    {L"\n\nThe file as it was could not be kept; the next save will leave these settings out.",
     L"\n\n元のファイルを保管できませんでした。次の保存ではこれらの設定は書き込まれません。"},
    // Export: text that cannot be a line of a file, tracks outside the replaced folders, a folder to create.
    {L": its path holds a control character, such as a line break, a tab or NUL, so it is left out: ",
     L"：パスに制御文字（改行、タブ、NUL など）が含まれているため、書き込まれません: "},
    {L": the text that replaces the beginning of its path holds a control character, so it is left out: ",
     L"：パスの先頭を置き換える文字列に制御文字が含まれているため、書き込まれません: "},
    {L": it has no path, so it is left out.", L"：パスがないため、書き込まれません。"},
    // "Track 3: not under C:\Music\ or D:\Audio\: written as D:/Old/a.mp3"; Japanese names the folders first.
    {L": not under ", L"："},
    {L" or ", L"、"},
    {L" or ", L"、ほか "},
    {L" other replaced folders", L" 個の置き換え元フォルダー"},
    {L": written as ", L" の下にないため、次のとおり書き込まれます: "},
    {L": written as ", L" のいずれの下にもないため、次のとおり書き込まれます: "},
    // Around the row number of a track the plain export cannot write.
    {L"The playlist cannot be exported: the path of track ", L"プレイリストをエクスポートできません。トラック "},
    {L" holds a control character, such as a line break, a tab or NUL, which no line of an M3U8 file "
     L"can hold.\n\n",
     L" のパスに、M3U8ファイルの行に含められない制御文字（改行、タブ、NUL など）が含まれています。\n\n"},
    {L" is empty: the track has no file.", L" が空です（トラックにファイルがありません）。"},
    // Around the folder an Export All is to go into.
    {L"This folder does not exist:\n", L"このフォルダーは存在しません:\n"},
    {L"\n\nCreate it?", L"\n\n作成しますか？"},
    {L"Velmora cannot create this folder:\n", L"このフォルダーを作成できません:\n"},
    // Pasting and dropping files from other programs
    {L"The list of files is damaged, so nothing was added. Copy the files again in the program they came from.",
     L"ファイルの一覧が壊れているため、何も追加されていません。元のプログラムでファイルをもう一度コピーしてください。"},
    {L"Add Files", L"ファイルの追加"},
    {L"Reading the files' tags", L"ファイルのタグを読み込み中"},
    {L"Load these {count} playlist files?\n\n", L"これら {count} 個のプレイリストファイルを読み込みますか？\n\n"},
    {L"No playlist is selected.\n\nLoad these {count} files as new playlists?\n\n",
     L"プレイリストが選択されていません。\n\nこれら {count} 個のファイルを新しいプレイリストとして読み込みますか？\n\n"},
    {L"\n\nYes: Add each as a new playlist\nNo: Append each to the current playlist\nCancel: Do nothing",
     L"\n\nはい: それぞれ新しいプレイリストとして追加\nいいえ: それぞれ現在のプレイリストへ追加\nキャンセル: 何もしない"},
    {L"\n… and {count} more", L"\n…ほか {count} 個"},
    // Singular forms beside counted texts (Japanese has one form for every count), and the Send To
    // editor's list of placeholders.
    {L" playlist to:\n", L" 個のプレイリストをエクスポートしました:\n"},
    {L" duplicate track from this playlist? The first copy stays.",
     L" 曲の重複したトラックをこのプレイリストから削除しますか？それぞれ最初の1曲は残ります。"},
    {L". Add it again, or skip it?", L" 曲。もう一度追加しますか、それともスキップしますか？"},
    {L" file found", L" 個のファイルが見つかりました"},
    {L". It is listed in the window. Write the files with it?", L" 件（一覧を参照）。このまま書き込みますか？"},
    {L". Replace it?", L" 個。置き換えますか？"},
    {L"Files found in the new folder: {found} of {total}.\n\nRelink it?",
     L"{total} 件中 {found} 件のファイルが新しいフォルダーで見つかりました。\n\nパスを修復しますか?"},
    {L"Missing files found: {found}. Files with several equal candidates: {tied}; choose one for each in the list."
     L"\n\nRelink the file found?",
     L"見つからないファイルのうち {found} 件が見つかりました。ほかに {tied} 件は候補が複数あるため、一覧で選んでください。"
     L"\n\n見つかったファイルのパスを修復しますか?"},
    {L"Remove {count} entry from its playlist? The file itself is not touched.",
     L"{count} 件のエントリをプレイリストから削除しますか? ファイル自体は変更されません。"},
    {L"{count} file fits", L"候補 {count} 件"},
    {L"The arguments hold exactly one of these:", L"引数には次のどちらか1つを入れます:"},
    {L"%files%  the selected tracks' paths, each in quotes", L"%files%  選択したトラックのパス（それぞれ引用符で囲みます）"},
    {L"%folder%  the folder of the one selected track", L"%folder%  選択した1曲のフォルダー"},
    // Reading the tags of an imported playlist's files, a choice in the import question.
    {L"&Read the tags of the imported files", L"インポートしたファイルのタグを読み取る(&R)"},
    // New playlists from the selected tracks, and the track list's filter box.
    {L"&New Playlist from Selection", L"選択したトラックから新しいプレイリスト(&N)"},
    {L"&New Playlist...", L"新しいプレイリスト(&N)..."},
    {L"F&ilter Tracks", L"トラックの絞り込み(&I)"},
    {L"Filter", L"フィルター"},
    {L"Shown: {shown} of {total} | ", L"表示: {total} 曲中 {shown} 曲 | "},
    {L"Shift", L"Shift"},
};

static_assert(std::size(Translations) == static_cast<std::size_t>(UiText::Count),
              "one translation row per UiText identifier");

// Each counted text with a singular form, and that form.
struct CountForms {
    UiText plural;
    UiText singular;
};

constexpr CountForms SingularForms[] = {
    {UiText::TracksStatus, UiText::TrackStatus},
    {UiText::StepAddTracksSuffix, UiText::StepAddTrackSuffix},
    {UiText::StepImportTracksSuffix, UiText::StepImportTrackSuffix},
    {UiText::StepDeleteTracksSuffix, UiText::StepDeleteTrackSuffix},
    {UiText::StepPasteTracksSuffix, UiText::StepPasteTrackSuffix},
    {UiText::StepCutTracksSuffix, UiText::StepCutTrackSuffix},
    {UiText::StepCopyToPlaylistTracksSuffix, UiText::StepCopyToPlaylistTrackSuffix},
    {UiText::StepMoveToPlaylistTracksSuffix, UiText::StepMoveToPlaylistTrackSuffix},
    {UiText::StepRelinkTracksSuffix, UiText::StepRelinkTrackSuffix},
    {UiText::StepRemoveMissingTracksSuffix, UiText::StepRemoveMissingTrackSuffix},
    {UiText::FindMatchesSuffix, UiText::FindMatchSuffix},
    {UiText::ExportAllDoneSuffix, UiText::ExportAllDoneOneSuffix},
    {UiText::RemoveDuplicatesPromptSuffix, UiText::RemoveDuplicatesPromptOneSuffix},
    {UiText::DuplicatesPromptSuffix, UiText::DuplicatesPromptOneSuffix},
    {UiText::FilesFoundSuffix, UiText::FileFoundSuffix},
    {UiText::ConfirmExportProblemsSuffix, UiText::ConfirmExportProblemOneSuffix},
    {UiText::ConfirmReplaceFilesSuffix, UiText::ConfirmReplaceFileOneSuffix},
    {UiText::ReplacePreviewQuestion, UiText::ReplacePreviewQuestionOne},
    {UiText::SearchPreviewQuestion, UiText::SearchPreviewQuestionOne},
    {UiText::RemoveMissingQuestion, UiText::RemoveMissingQuestionOne},
    {UiText::TiedCandidatesText, UiText::TiedCandidateText},
};

}  // namespace

UiText SelectCountForm(UiText id, std::uint64_t count) noexcept {
    if (count != 1) {
        return id;
    }
    for (const CountForms& forms : SingularForms) {
        if (forms.plural == id) {
            return forms.singular;
        }
    }
    return id;
}

const wchar_t* GetUiCountText(UiText id, std::uint64_t count, AppLanguage language) noexcept {
    return GetUiText(SelectCountForm(id, count), language);
}

const wchar_t* GetUiText(UiText id, AppLanguage language) noexcept {
    const auto index = static_cast<std::int32_t>(id);
    if (index < 0 || index >= static_cast<std::int32_t>(UiText::Count)) {
        return L"";
    }
    const Translation& row = Translations[index];
    return language == AppLanguage::Japanese ? row.japanese : row.english;
}

std::wstring FillCountPlaceholder(std::wstring text, const wchar_t* placeholder, std::uint64_t value) {
    const std::wstring name = placeholder;
    const std::wstring number = std::to_wstring(value);
    for (std::size_t at = text.find(name); at != std::wstring::npos; at = text.find(name, at + number.size())) {
        text.replace(at, name.size(), number);
    }
    return text;
}

std::wstring RemoveAccessKey(const wchar_t* text) {
    std::wstring result;
    for (const wchar_t* next = text; *next != L'\0'; ++next) {
        if (next[0] == L'(' && next[1] == L'&' && next[2] != L'\0' && next[3] == L')') {
            next += 3;
        } else if (next[0] == L'&' && next[1] != L'\0') {
            result += *++next;
        } else {
            result += *next;
        }
    }
    return result;
}

const wchar_t* GetAppLanguageCode(AppLanguage language) noexcept {
    return language == AppLanguage::Japanese ? L"ja" : L"en";
}

bool TryParseAppLanguage(const std::wstring& code, AppLanguage& language) noexcept {
    if (code == L"ja") {
        language = AppLanguage::Japanese;
        return true;
    }
    language = AppLanguage::English;
    return code == L"en";
}
