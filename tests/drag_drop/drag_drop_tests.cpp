/*
 * Tests the file drag-and-drop pieces, a data object serving CF_HDROP, a drop source and
 * StartExternalFileDrag, first through direct interface calls and then through real drags run by
 * the platform's drag loop. Replaced global operator new and delete route every allocation through
 * shared counters, so tests read liveAllocations before and after to prove frees, and set
 * nothrowAllocationsBeforeFailure to fail one nothrow allocation. The RealDrag fixture makes two
 * topmost windows and registers TestDropTarget on one. Each drag case presses the button on the
 * source, starts a DragPlayer thread that injects input, then blocks in StartExternalFileDrag on
 * the test thread. It must then call Finish and SettleInput in that order.
 */
#include "drag_drop/drag_drop.h"
#include "support/test_input.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <ios>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

// Every allocation of the test program goes through these counters, so a test can see that an object
// it released was really freed, and can make one nothrow allocation fail.
namespace {

// Raised by each successful Allocate and lowered by each Free of a non-null block, so equal
// readings before and after a step mean every block made in between was freed; one leaked block
// leaves it one higher.
std::atomic<std::int64_t> liveAllocations{0};
// 0 leaves nothrow allocations alone; n makes the n-th one from now return null.
std::atomic<std::int32_t> nothrowAllocationsBeforeFailure{0};

// A zero size becomes malloc(1), so a successful new never returns null for an empty request; only
// successes are counted, so a failed malloc does not skew the balance.
void* Allocate(std::size_t size) noexcept {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block != nullptr) {
        ++liveAllocations;
    }
    return block;
}

// Deleting null is legal and is neither counted nor passed on, which keeps the counter balanced.
void Free(void* block) noexcept {
    if (block != nullptr) {
        --liveAllocations;
        std::free(block);
    }
}

// Counts the countdown down with a compare-exchange loop; compare_exchange_weak reloads remaining
// when another thread changed it, so no step is lost. Only the call that moves it from 1 to 0
// fails. Set to 2, the first call stores 1 and succeeds, the second stores 0 and fails, and later
// calls see 0 and leave it alone.
bool NothrowAllocationFails() noexcept {
    std::int32_t remaining = nothrowAllocationsBeforeFailure.load();
    while (remaining > 0 && !nothrowAllocationsBeforeFailure.compare_exchange_weak(remaining, remaining - 1)) {
    }
    return remaining == 1;
}

}  // namespace

// The throwing form never looks at the countdown, so the test framework's own allocations cannot
// be made to fail; it throws only when malloc itself fails.
void* operator new(std::size_t size) {
    if (void* block = Allocate(size)) {
        return block;
    }
    throw std::bad_alloc();
}

// The array form shares the scalar path and therefore the same counter.
void* operator new[](std::size_t size) {
    return operator new(size);
}

// The countdown is consumed before allocating, so the failing call returns null without touching
// liveAllocations.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return NothrowAllocationFails() ? nullptr : Allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return NothrowAllocationFails() ? nullptr : Allocate(size);
}

void operator delete(void* block) noexcept {
    Free(block);
}

void operator delete[](void* block) noexcept {
    Free(block);
}

// Every delete form, sized, array or nothrow, ends in Free and ignores its extra argument, so a
// block leaves the count whichever form releases it.
void operator delete(void* block, std::size_t) noexcept {
    Free(block);
}

void operator delete[](void* block, std::size_t) noexcept {
    Free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept {
    Free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept {
    Free(block);
}

namespace {

using namespace std::chrono_literals;

// The unique_ptr deleter gives up the one reference the pointer adopted by calling Release;
// unique_ptr skips the deleter when it holds null.
struct Releaser {
    void operator()(IUnknown* object) const {
        object->Release();
    }
};
// Adopts a reference it is handed without AddRef, so it suits pointers fresh from a factory or an
// out parameter.
template <typename T>
using ComObject = std::unique_ptr<T, Releaser>;

// The format a receiver of files asks for.
FORMATETC HDropFormat() {
    // lindex -1 asks for the whole data rather than one item, and the medium is a global memory
    // handle.
    return {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

// Two paths on different drives with different extensions; the exact-block test spells out the
// bytes these produce.
const std::vector<std::wstring> TwoPaths = {L"C:\\a.mp3", L"D:\\b.flac"};

// Parameterless adapters so both factories fit ObjectKind::create.
IUnknown* NewDataObject() {
    return CreateFileDataObject(TwoPaths);
}

IUnknown* NewDropSource() {
    return CreateFileDropSource();
}

// The two objects, for what both must do alike.
struct ObjectKind {
    const char* name;
    IUnknown* (*create)();
    // The one interface, besides IUnknown, that QueryInterface must hand out for this kind.
    IID ownInterface;
};
// Drives the tests that both objects must pass the same way.
const ObjectKind ObjectKinds[] = {
    {"data object", NewDataObject, IID_IDataObject},
    {"drop source", NewDropSource, IID_IDropSource},
};

// A sentinel that an out parameter must not keep.
void* const Unset = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x5A5A5A5A));

// Copies the whole GlobalSize of the block while it is locked and unlocks it again, leaving the
// lock count as it was; because the copy spans the full size, comparing it to an exact byte list
// also checks the block's size.
std::vector<std::uint8_t> BlockBytes(HGLOBAL block) {
    const SIZE_T size = GlobalSize(block);
    const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(block));
    // A failed lock records a non-fatal failure and returns nothing, so the caller's comparison
    // fails too instead of reading through null.
    if (bytes == nullptr) {
        ADD_FAILURE() << "the block cannot be locked";
        return {};
    }
    std::vector<std::uint8_t> copy(bytes, bytes + size);
    GlobalUnlock(block);
    return copy;
}

// The paths as the platform's own reader of dropped files sees them.
std::vector<std::wstring> PathsFromHDrop(HDROP drop) {
    std::vector<std::wstring> paths;
    // Index 0xFFFFFFFF asks DragQueryFileW for the number of files rather than for one of them.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT index = 0; index < count; ++index) {
        // With no buffer the call gives the length in characters without the terminator; the
        // buffer gets one more for it, and resizing to the copied count drops it again, e.g.
        // length 8 for C:\a.mp3, buffer 9, result 8.
        const UINT length = DragQueryFileW(drop, index, nullptr, 0);
        std::wstring path(length + 1, L'\0');
        path.resize(DragQueryFileW(drop, index, path.data(), length + 1));
        paths.push_back(path);
    }
    return paths;
}

// One GetData result seen two ways: its raw bytes and the paths the platform's parser reads from
// them.
struct DropBlock {
    std::vector<std::uint8_t> bytes;
    std::vector<std::wstring> paths;
};

// What a receiver gets from GetData, freed the way a receiver frees it.
DropBlock FetchDropBlock(IDataObject* dataObject) {
    FORMATETC format = HDropFormat();
    STGMEDIUM medium = {};
    const HRESULT result = dataObject->GetData(&format, &medium);
    // Anything but an S_OK global-memory medium reports the HRESULT in hex and yields an empty
    // block, which the caller's comparisons then reject.
    if (result != S_OK || medium.tymed != TYMED_HGLOBAL || medium.hGlobal == nullptr) {
        ADD_FAILURE() << "GetData failed: 0x" << std::hex << result;
        return {};
    }
    DropBlock block = {BlockBytes(medium.hGlobal), PathsFromHDrop(static_cast<HDROP>(medium.hGlobal))};
    // Frees the block as a receiver does; the handle is not touched afterwards, since both views
    // were copied first.
    ReleaseStgMedium(&medium);
    return block;
}

// Writes each wchar_t as two little-endian bytes, e.g. 'C' (0x43) gives 43 00; characters outside
// the basic plane already sit in the string as two units, so they give four bytes.
std::vector<std::uint8_t> Utf16Bytes(const std::wstring& text) {
    std::vector<std::uint8_t> bytes;
    for (const wchar_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((unit >> 8) & 0xFF));
    }
    return bytes;
}

// ---------------------------------------------------------------------------------------------------
// Which formats the data object serves.

struct FormatCase {
    const char* name;
    FORMATETC format;
    // The HRESULT both QueryGetData and GetData must return for this format.
    HRESULT expected;
};
// Only CF_HDROP with content aspect, lindex -1 and a tymed mask that includes TYMED_HGLOBAL is
// accepted; the second case shows other medium bits alongside it are fine.
const FormatCase FormatCases[] = {
    {"the offered format", {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, S_OK},
    {"memory among other media", {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL | TYMED_ISTREAM}, S_OK},
    {"text instead of files", {CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, DV_E_FORMATETC},
    {"a stream only", {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM}, DV_E_FORMATETC},
    {"no medium", {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_NULL}, DV_E_FORMATETC},
    {"a thumbnail", {CF_HDROP, nullptr, DVASPECT_THUMBNAIL, -1, TYMED_HGLOBAL}, DV_E_FORMATETC},
    {"one item of several", {CF_HDROP, nullptr, DVASPECT_CONTENT, 0, TYMED_HGLOBAL}, DV_E_FORMATETC},
};

// Every case must match its expected result, and a null FORMATETC must give E_POINTER rather than
// a crash.
TEST(FileDataObjectFormats, QueryGetDataAcceptsOnlyFilesInMemory) {
    ComObject<IDataObject> dataObject(CreateFileDataObject(TwoPaths));
    ASSERT_NE(dataObject, nullptr);
    for (const FormatCase& formatCase : FormatCases) {
        SCOPED_TRACE(formatCase.name);
        FORMATETC format = formatCase.format;
        EXPECT_EQ(dataObject->QueryGetData(&format), formatCase.expected);
    }
    EXPECT_EQ(dataObject->QueryGetData(nullptr), E_POINTER);
}

// The Unset value in pUnkForRelease proves GetData overwrites it: a null there means the receiver
// alone owns the block and frees it with ReleaseStgMedium.
TEST(FileDataObjectFormats, GetDataServesWhatQueryGetDataAccepts) {
    ComObject<IDataObject> dataObject(CreateFileDataObject(TwoPaths));
    ASSERT_NE(dataObject, nullptr);
    for (const FormatCase& formatCase : FormatCases) {
        SCOPED_TRACE(formatCase.name);
        FORMATETC format = formatCase.format;
        STGMEDIUM medium = {};
        medium.pUnkForRelease = static_cast<IUnknown*>(Unset);
        // ASSERT stops the test, so a case that fails never reaches ReleaseStgMedium with a medium
        // that was not filled in.
        ASSERT_EQ(dataObject->GetData(&format, &medium), formatCase.expected);
        if (formatCase.expected == S_OK) {
            // A medium of memory the receiver owns, whatever else it asked for.
            EXPECT_EQ(medium.tymed, static_cast<DWORD>(TYMED_HGLOBAL));
            EXPECT_EQ(medium.pUnkForRelease, nullptr);
            ASSERT_NE(medium.hGlobal, nullptr);
            // The GMEM_LOCKCOUNT bits of GlobalFlags hold the lock count, which must be zero so
            // the receiver's own lock and unlock balance.
            EXPECT_EQ(GlobalFlags(medium.hGlobal) & GMEM_LOCKCOUNT, 0u) << "handed out locked";
            ReleaseStgMedium(&medium);
        }
    }

    FORMATETC format = HDropFormat();
    STGMEDIUM medium = {};
    // Either pointer being null must give E_POINTER.
    EXPECT_EQ(dataObject->GetData(nullptr, &medium), E_POINTER);
    EXPECT_EQ(dataObject->GetData(&format, nullptr), E_POINTER);
}

// Two requests must give two distinct handles with equal bytes, so freeing one leaves the other
// readable.
TEST(FileDataObjectFormats, EveryGetDataHandsOutANewBlock) {
    ComObject<IDataObject> dataObject(CreateFileDataObject(TwoPaths));
    ASSERT_NE(dataObject, nullptr);
    FORMATETC format = HDropFormat();
    STGMEDIUM first = {};
    STGMEDIUM second = {};
    ASSERT_EQ(dataObject->GetData(&format, &first), S_OK);
    ASSERT_EQ(dataObject->GetData(&format, &second), S_OK);
    EXPECT_NE(first.hGlobal, second.hGlobal);
    EXPECT_EQ(BlockBytes(first.hGlobal), BlockBytes(second.hGlobal));

    // A receiver may free either way; freeing one leaves the other whole.
    ReleaseStgMedium(&first);
    EXPECT_EQ(PathsFromHDrop(static_cast<HDROP>(second.hGlobal)), TwoPaths);
    // GlobalFree returns null on success, so this line both frees the second block and checks that
    // the free worked.
    EXPECT_EQ(GlobalFree(second.hGlobal), nullptr);
}

TEST(FileDataObjectFormats, EnumFormatEtcListsExactlyTheOfferedFormat) {
    ComObject<IDataObject> dataObject(CreateFileDataObject(TwoPaths));
    ASSERT_NE(dataObject, nullptr);

    IEnumFORMATETC* rawEnumerator = nullptr;
    ASSERT_EQ(dataObject->EnumFormatEtc(DATADIR_GET, &rawEnumerator), S_OK);
    ASSERT_NE(rawEnumerator, nullptr);
    ComObject<IEnumFORMATETC> enumerator(rawEnumerator);
    // Room for two entries, so an enumerator that listed a second format would show it in fetched.
    FORMATETC formats[2] = {};
    ULONG fetched = 0;
    // Asking for two and getting one must give S_FALSE with fetched set to 1.
    EXPECT_EQ(enumerator->Next(2, formats, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(formats[0].cfFormat, CF_HDROP);
    EXPECT_EQ(formats[0].ptd, nullptr);
    EXPECT_EQ(formats[0].dwAspect, static_cast<DWORD>(DVASPECT_CONTENT));
    EXPECT_EQ(formats[0].lindex, -1);
    EXPECT_EQ(formats[0].tymed, static_cast<DWORD>(TYMED_HGLOBAL));
    EXPECT_EQ(dataObject->QueryGetData(&formats[0]), S_OK) << "the listed format is served";

    // Preset to Unset so the check below proves the failing call clears its out parameter.
    IEnumFORMATETC* setEnumerator = static_cast<IEnumFORMATETC*>(Unset);
    EXPECT_EQ(dataObject->EnumFormatEtc(DATADIR_SET, &setEnumerator), E_NOTIMPL);
    EXPECT_EQ(setEnumerator, nullptr);
    EXPECT_EQ(dataObject->EnumFormatEtc(DATADIR_GET, nullptr), E_POINTER);
}

// The canonical format equals the given one, so the call answers DATA_S_SAMEFORMATETC and must
// still write a null device into out, replacing Unset.
TEST(FileDataObjectFormats, CanonicalFormatIsTheSameWithoutDevice) {
    ComObject<IDataObject> dataObject(CreateFileDataObject(TwoPaths));
    ASSERT_NE(dataObject, nullptr);
    FORMATETC in = HDropFormat();
    FORMATETC out = HDropFormat();
    out.ptd = static_cast<DVTARGETDEVICE*>(Unset);
    EXPECT_EQ(dataObject->GetCanonicalFormatEtc(&in, &out), DATA_S_SAMEFORMATETC);
    EXPECT_EQ(out.ptd, nullptr);
    EXPECT_EQ(dataObject->GetCanonicalFormatEtc(&in, nullptr), E_POINTER);
}

// GetDataHere is refused with DV_E_FORMATETC, SetData with E_NOTIMPL, and every advise method with
// OLE_E_ADVISENOTSUPPORTED.
TEST(FileDataObjectFormats, WritingAndAdviseAreRefused) {
    ComObject<IDataObject> dataObject(CreateFileDataObject(TwoPaths));
    ASSERT_NE(dataObject, nullptr);
    FORMATETC format = HDropFormat();
    STGMEDIUM medium = {};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE, 64);
    ASSERT_NE(medium.hGlobal, nullptr);
    EXPECT_EQ(dataObject->GetDataHere(&format, &medium), DV_E_FORMATETC);
    EXPECT_EQ(dataObject->SetData(&format, &medium, FALSE), E_NOTIMPL);
    // The 64-byte block stays the test's own throughout, and pUnkForRelease is null from the zero
    // start, so ReleaseStgMedium frees it here.
    ReleaseStgMedium(&medium);

    DWORD connection = 0;
    IEnumSTATDATA* advises = nullptr;
    EXPECT_EQ(dataObject->DAdvise(&format, ADVF_PRIMEFIRST, nullptr, &connection), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(dataObject->DUnadvise(1), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(dataObject->EnumDAdvise(&advises), OLE_E_ADVISENOTSUPPORTED);
}

// ---------------------------------------------------------------------------------------------------
// The DROPFILES block a receiver reads.

TEST(FileDataObjectBlock, TwoPathsGiveTheExactBlock) {
    // A 20-byte header, then each path in UTF-16 with its terminator, then one more empty string:
    // 20 + 18 for C:\a.mp3 (9 units) + 20 for D:\b.flac (10 units) + 2 gives 60.
    constexpr std::uint8_t expected[] = {
        20, 0, 0, 0, // the paths start after the 20-byte header
        0,  0, 0, 0, // drop point x
        0,  0, 0, 0, // drop point y
        0,  0, 0, 0, // the point is in the client area
        1,  0, 0, 0, // UTF-16 paths
        'C', 0, ':', 0, '\\', 0, 'a', 0, '.', 0, 'm', 0, 'p', 0, '3', 0, 0, 0,
        'D', 0, ':', 0, '\\', 0, 'b', 0, '.', 0, 'f', 0, 'l', 0, 'a', 0, 'c', 0, 0, 0,
        0, 0, // the empty path ending the list
    };
    static_assert(sizeof(expected) == 60);

    ComObject<IDataObject> dataObject(CreateFileDataObject(TwoPaths));
    ASSERT_NE(dataObject, nullptr);
    const DropBlock block = FetchDropBlock(dataObject.get());
    EXPECT_EQ(block.bytes, std::vector<std::uint8_t>(std::begin(expected), std::end(expected)));
    EXPECT_EQ(block.paths, TwoPaths);
}

// Paths must reach the block unchanged: duplicates kept, order kept, any Unicode including a
// character beyond the basic plane, and a long path far past the classic 260-character limit.
TEST(FileDataObjectBlock, PathsAreCopiedAsGiven) {
    struct PathsCase {
        const char* name;
        std::vector<std::wstring> paths;
    };
    const PathsCase cases[] = {
        {"one path", {L"C:\\Music\\a.mp3"}},
        {"a path twice", {L"C:\\a.mp3", L"C:\\a.mp3"}},
        {"order kept", {L"Z:\\z.mp3", L"A:\\a.mp3", L"M:\\m.mp3"}},
        {"non-ASCII",
         {L"C:\\Musik\\Ärzte – Schrei.mp3", L"D:\\音楽\\夜に駆ける.flac", L"E:\\\U0001F3B5 Ñandú.ogg"}},
        {"network and long paths",
         {L"\\\\server\\share\\a.mp3", L"\\\\?\\C:\\" + std::wstring(400, L'x') + L"\\a.mp3"}},
    };
    for (const PathsCase& pathsCase : cases) {
        SCOPED_TRACE(pathsCase.name);
        ComObject<IDataObject> dataObject(CreateFileDataObject(pathsCase.paths));
        ASSERT_NE(dataObject, nullptr);
        const DropBlock block = FetchDropBlock(dataObject.get());

        // The same header as the exact-block test, with the expected paths then built by
        // Utf16Bytes rather than by hand.
        std::vector<std::uint8_t> expected = {20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
        for (const std::wstring& path : pathsCase.paths) {
            // Adding L'\0' puts each path's terminator into the expected bytes.
            const std::vector<std::uint8_t> pathBytes = Utf16Bytes(path + L'\0');
            expected.insert(expected.end(), pathBytes.begin(), pathBytes.end());
        }
        // The empty string that ends the list.
        expected.insert(expected.end(), {0, 0});
        EXPECT_EQ(block.bytes, expected);
        EXPECT_EQ(block.paths, pathsCase.paths);
    }
}

// ---------------------------------------------------------------------------------------------------
// COM identity and lifetime of both objects.

TEST(DragObjectsInterfaces, QueryInterfaceGivesOnlyTheObjectsOwnInterface) {
    struct Interface {
        const char* name;
        IID iid;
    };
    // Besides each object's own interface, the list asks for interfaces neither object may give,
    // including IMarshal, which COM asks for when passing objects between apartments.
    const Interface askedFor[] = {
        {"IUnknown", IID_IUnknown},
        {"IDataObject", IID_IDataObject},
        {"IDropSource", IID_IDropSource},
        {"IDropTarget", IID_IDropTarget},
        {"IStream", IID_IStream},
        {"IEnumFORMATETC", IID_IEnumFORMATETC},
        {"IMarshal", IID_IMarshal},
    };
    for (const ObjectKind& kind : ObjectKinds) {
        SCOPED_TRACE(kind.name);
        ComObject<IUnknown> object(kind.create());
        ASSERT_NE(object, nullptr);
        for (const Interface& asked : askedFor) {
            SCOPED_TRACE(asked.name);
            // Only IUnknown and the kind's own interface count as offered.
            const bool offered = IsEqualIID(asked.iid, IID_IUnknown) || IsEqualIID(asked.iid, kind.ownInterface);
            // Preset to Unset so a refusal is seen to clear the out pointer.
            void* out = Unset;
            const HRESULT result = object->QueryInterface(asked.iid, &out);
            if (!offered) {
                EXPECT_EQ(result, E_NOINTERFACE);
                EXPECT_EQ(out, nullptr);
                continue;
            }
            ASSERT_EQ(result, S_OK);
            // One object behind both interfaces, and the answer holds a reference of its own.
            EXPECT_EQ(out, static_cast<void*>(object.get()));
            // The factory's reference plus the one QueryInterface added make 2, so AddRef gives 3,
            // Release 2, and releasing the answer leaves the factory's single reference.
            EXPECT_EQ(object->AddRef(), 3u);
            EXPECT_EQ(object->Release(), 2u);
            EXPECT_EQ(static_cast<IUnknown*>(out)->Release(), 1u);
        }
        // A null out pointer must give E_POINTER.
        EXPECT_EQ(object->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    }
}

// Counts are stored and checked only after the last read of liveAllocations, because assertions
// can allocate and would shift the counter; the null guard is here for the same reason, with the
// ASSERT below.
TEST(DragObjectsLifetime, LastReleaseFreesTheObject) {
    for (const ObjectKind& kind : ObjectKinds) {
        SCOPED_TRACE(kind.name);
        const std::int64_t before = liveAllocations;
        IUnknown* object = kind.create();
        const std::int64_t whileAlive = liveAllocations;
        ULONG counts[5] = {};
        if (object != nullptr) {
            counts[0] = object->AddRef();
            counts[1] = object->AddRef();
            counts[2] = object->Release();
            counts[3] = object->Release();
            counts[4] = object->Release();
        }
        const std::int64_t after = liveAllocations;

        ASSERT_NE(object, nullptr);
        // A rise while the object lives shows it was made through the counted operator new.
        EXPECT_GT(whileAlive, before) << "not made on the heap";
        EXPECT_EQ(counts[0], 2u);
        EXPECT_EQ(counts[1], 3u);
        EXPECT_EQ(counts[2], 2u);
        EXPECT_EQ(counts[3], 1u);
        EXPECT_EQ(counts[4], 0u);
        EXPECT_EQ(after, before) << "below: freed twice; above: leaked";
    }
}

// The counts must be exact under races: 4 threads of 100000 AddRef calls each, then an AddRef that
// reads 1 + 400000 + 1 = 400002.
TEST(DragObjectsLifetime, ReferencesFromManyThreadsAreAllCounted) {
    constexpr int threadCount = 4;
    constexpr int referencesPerThread = 100000;
    for (const ObjectKind& kind : ObjectKinds) {
        SCOPED_TRACE(kind.name);
        ComObject<IUnknown> object(kind.create());
        ASSERT_NE(object, nullptr);
        // Runs step referencesPerThread times on each of threadCount threads and joins them all
        // before returning, so the captures by reference stay valid.
        const auto inParallel = [&](const std::function<void()>& step) {
            std::vector<std::thread> threads;
            for (int thread = 0; thread < threadCount; ++thread) {
                threads.emplace_back([&] {
                    for (int reference = 0; reference < referencesPerThread; ++reference) {
                        step();
                    }
                });
            }
            for (std::thread& thread : threads) {
                thread.join();
            }
        };
        // All additions before any release, so a lost count cannot free the object under the threads.
        inParallel([&] { object->AddRef(); });
        const ULONG afterAdding = object->AddRef();
        object->Release();
        // Stops before the parallel releases if any addition was lost, since releasing more
        // references than were counted would free the object while threads still use it.
        ASSERT_EQ(afterAdding, 2u + threadCount * referencesPerThread);
        inParallel([&] { object->Release(); });
        EXPECT_EQ(object->AddRef(), 2u);
        EXPECT_EQ(object->Release(), 1u);
    }
}

// A countdown of 1 fails the factory's first nothrow allocation; exchange(0) reads and clears it
// so nothing later fails. Reading 0 back shows the factory consumed it, and an unchanged counter
// shows nothing was left allocated.
TEST(DragObjectsLifetime, FactoriesGiveNullWhenMemoryRunsOut) {
    for (const ObjectKind& kind : ObjectKinds) {
        SCOPED_TRACE(kind.name);
        const std::int64_t before = liveAllocations;
        nothrowAllocationsBeforeFailure = 1;
        IUnknown* object = kind.create();
        const std::int32_t unusedFailures = nothrowAllocationsBeforeFailure.exchange(0);
        const std::int64_t after = liveAllocations;
        EXPECT_EQ(object, nullptr);
        EXPECT_EQ(unusedFailures, 0) << "not made with a nothrow new";
        EXPECT_EQ(after, before);
        // Releases a wrongly made object so a failure here does not also leak into later tests.
        if (object != nullptr) {
            object->Release();
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// The drop source.

TEST(FileDropSource, EscapeCancelsAndReleasingTheLeftButtonDrops) {
    // Escape cancels whatever the buttons do, a held left button continues whatever the modifiers,
    // and a released left button drops even with the right button down.
    struct KeysCase {
        const char* name;
        BOOL escapePressed;
        DWORD keyState;
        HRESULT expected;
    };
    const KeysCase cases[] = {
        {"Escape with the button up", TRUE, 0, DRAGDROP_S_CANCEL},
        {"Escape with the button down", TRUE, MK_LBUTTON, DRAGDROP_S_CANCEL},
        {"button held", FALSE, MK_LBUTTON, S_OK},
        {"button held with Shift and Ctrl", FALSE, MK_LBUTTON | MK_SHIFT | MK_CONTROL, S_OK},
        {"button released", FALSE, 0, DRAGDROP_S_DROP},
        {"button released, right button down", FALSE, MK_RBUTTON, DRAGDROP_S_DROP},
    };
    ComObject<IDropSource> dropSource(CreateFileDropSource());
    ASSERT_NE(dropSource, nullptr);
    for (const KeysCase& keysCase : cases) {
        SCOPED_TRACE(keysCase.name);
        EXPECT_EQ(dropSource->QueryContinueDrag(keysCase.escapePressed, keysCase.keyState), keysCase.expected);
    }
}

// Every effect, including one with the scroll flag, must get DRAGDROP_S_USEDEFAULTCURSORS.
TEST(FileDropSource, LeavesTheCursorToThePlatform) {
    ComObject<IDropSource> dropSource(CreateFileDropSource());
    ASSERT_NE(dropSource, nullptr);
    for (const DWORD effect : {DWORD{DROPEFFECT_NONE}, DWORD{DROPEFFECT_COPY}, DWORD{DROPEFFECT_MOVE},
                               DWORD{DROPEFFECT_LINK}, DWORD{DROPEFFECT_COPY | DROPEFFECT_SCROLL}}) {
        EXPECT_EQ(dropSource->GiveFeedback(effect), DRAGDROP_S_USEDEFAULTCURSORS) << "effect " << effect;
    }
}

// ---------------------------------------------------------------------------------------------------
// Starting a drag without a real one.

TEST(StartExternalFileDrag, FailsWithoutLeaksWhenAnObjectCannotBeMade) {
    struct FailureCase {
        const char* name;
        std::int32_t failingAllocation;
    };
    // Failing the first nothrow allocation stops the first object; failing the second lets the
    // first be made, so it must then be released for the counter to come back even.
    const FailureCase cases[] = {
        {"the first object", 1},
        {"the second object", 2},
    };
    for (const FailureCase& failureCase : cases) {
        SCOPED_TRACE(failureCase.name);
        const std::int64_t before = liveAllocations;
        nothrowAllocationsBeforeFailure = failureCase.failingAllocation;
        const bool started = StartExternalFileDrag(TwoPaths);
        const std::int32_t unusedFailures = nothrowAllocationsBeforeFailure.exchange(0);
        const std::int64_t after = liveAllocations;
        EXPECT_FALSE(started);
        // A countdown left above 0 means fewer nothrow allocations ran than the case expects.
        EXPECT_EQ(unusedFailures, 0) << "fewer nothrow allocations than objects";
        EXPECT_EQ(after, before) << "the object that was made is not freed";
    }
}

// ---------------------------------------------------------------------------------------------------
// Real drags under the platform's own drag loop, driven by injected mouse and keyboard input.

// Polls until the condition holds or the time is up.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        // The condition is checked before the clock, so one that already holds returns true at
        // once even with a zero limit.
        Sleep(10);
    }
    return true;
}

// Runs this thread's messages until the condition holds or the time is up.
bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        MSG message;
        // All pending messages are handled before the condition is checked, since GetKeyState only
        // reflects input this thread has read.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        // Sleeps up to 10 ms, waking early when new input or messages arrive.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

bool LeftButtonDown() {
    // The high bit of GetKeyState means the button is down, as this thread last saw it through its
    // messages rather than live.
    return (GetKeyState(VK_LBUTTON) & 0x8000) != 0;
}

// A window of the test that takes files the way Explorer does, with a choice of answers.
class TestDropTarget final : public IDropTarget {
public:
    // Returned from DragEnter and DragOver, so it decides whether the target looks willing while
    // the cursor is over it.
    DWORD overEffect = DROPEFFECT_COPY;
    // Returned from Drop; set to none after a willing over effect, it lets the target refuse only
    // at the end.
    DWORD dropEffect = DROPEFFECT_COPY;
    // Manual reset and unsignaled at first; DragEnter sets it and it stays set until Reset, so the
    // player thread's wait sees it whenever it starts.
    HANDLE entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool offeredFiles = false;
    int dropCount = 0;
    std::vector<std::wstring> droppedPaths;

    TestDropTarget() = default;
    TestDropTarget(const TestDropTarget&) = delete;
    TestDropTarget& operator=(const TestDropTarget&) = delete;
    ~TestDropTarget() {
        CloseHandle(entered);
    }

    // Called before each drag so results from the previous case do not carry over.
    void Reset(DWORD newOverEffect, DWORD newDropEffect) {
        overEffect = newOverEffect;
        dropEffect = newDropEffect;
        ResetEvent(entered);
        offeredFiles = false;
        dropCount = 0;
        droppedPaths.clear();
    }

    // Only IUnknown and IDropTarget are given; anything else clears the out pointer and answers
    // E_NOINTERFACE.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = nullptr;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
            *out = static_cast<IDropTarget*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }

    // Owned by the test, so the count only has to be plausible.
    ULONG STDMETHODCALLTYPE AddRef() override {
        return ++references_;
    }

    // Never deletes: the count starts at 1 for the fixture that owns the object, whatever
    // references the platform takes and returns.
    ULONG STDMETHODCALLTYPE Release() override {
        return --references_;
    }

    // Records whether the offered data serves files in memory, the same check a file receiver
    // makes.
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        FORMATETC format = HDropFormat();
        offeredFiles = data->QueryGetData(&format) == S_OK;
        *effect = overEffect;
        SetEvent(entered);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
        *effect = overEffect;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE DragLeave() override {
        return S_OK;
    }

    // Counts every Drop call, even when GetData fails, while paths are only kept when it succeeds.
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        ++dropCount;
        FORMATETC format = HDropFormat();
        STGMEDIUM medium = {};
        if (data->GetData(&format, &medium) == S_OK) {
            droppedPaths = PathsFromHDrop(static_cast<HDROP>(medium.hGlobal));
            ReleaseStgMedium(&medium);
        }
        *effect = dropEffect;
        return S_OK;
    }

private:
    std::atomic<ULONG> references_{1};
};

// How the player ends a drag once the target has been entered.
enum class DragEnding { ReleaseButton, PressEscape };

// The user's part of a drag, played on another thread while the drag loop runs on the test thread:
// move from the source window to the target and end there. Every wait is bounded, and whatever goes
// wrong, the button is released at the end so the drag loop returns.
class DragPlayer {
public:
    // thread_ is declared last, so every other member is initialized before Play starts on the new
    // thread.
    DragPlayer(DWORD dragThreadId, POINT from, POINT to, HANDLE targetEntered, DragEnding ending)
        : dragThreadId_(dragThreadId), from_(from), to_(to), targetEntered_(targetEntered), ending_(ending),
          thread_([this] { Play(); }) {}

    DragPlayer(const DragPlayer&) = delete;
    DragPlayer& operator=(const DragPlayer&) = delete;

    // Joins the thread even when a test leaves early through a failed ASSERT.
    ~DragPlayer() {
        Finish();
    }

    // Called once the drag loop returned. Empty when the user's part went as planned.
    std::string Finish() {
        // Setting the flag first lets Play's waits end; joining then makes problem_, written on
        // the player thread, safe to read here. A second call skips the join.
        dragEnded_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        return problem_;
    }

private:
    void Play() {
        problem_ = PlayUntilTheEnd();
        // The drag loop may still run when something went wrong: end it the ways a user would, and
        // as a last resort with the quit message the loop also stops at.
        const auto ended = [this] { return dragEnded_.load(); };
        // If Finish has not come within 5 s, the drag loop is assumed stuck and is ended first
        // with Escape and a released button, then with WM_QUIT.
        if (!WaitUntil(ended, 5s)) {
            SendKey(VK_ESCAPE, 0);
            SendKey(VK_ESCAPE, KEYEVENTF_KEYUP);
            SendMouse(MOUSEEVENTF_LEFTUP);
            if (!WaitUntil(ended, 5s)) {
                PostThreadMessageW(dragThreadId_, WM_QUIT, 0, 0);
                problem_ += " The drag loop did not end.";
            }
        }
        // Always released last, so the button never stays down after the player ends.
        SendMouse(MOUSEEVENTF_LEFTUP);
    }

    std::string PlayUntilTheEnd() {
        // The drag loop captures the mouse once it runs.
        const bool started = WaitUntil(
            [this] {
                GUITHREADINFO info = {};
                info.cbSize = sizeof(info);
                // A capture window on the drag thread shows that the drag loop is running.
                return GetGUIThreadInfo(dragThreadId_, &info) && info.hwndCapture != nullptr;
            },
            10s);
        if (!started) {
            return "The drag loop did not capture the mouse.";
        }
        // Ten moves with integer steps; from the source centre (200, 200) to the target centre
        // (700, 200), step 1 gives x 250 and step 10 reaches 700 exactly.
        constexpr int steps = 10;
        for (int step = 1; step <= steps; ++step) {
            const POINT point = {from_.x + (to_.x - from_.x) * step / steps,
                                 from_.y + (to_.y - from_.y) * step / steps};
            if (!SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, point)) {
                return "SendInput failed to move the mouse.";
            }
            // The pause between moves gives the drag loop time to see each point.
            Sleep(20);
        }
        // A 10 s wait for DragEnter, since entering the target is what every case needs before it
        // ends.
        if (WaitForSingleObject(targetEntered_, 10000) != WAIT_OBJECT_0) {
            return "The drag never entered the target.";
        }
        // Give the loop a few of its timer rounds over the target before ending.
        Sleep(200);
        // A press and a release of Escape, as a keystroke.
        if (ending_ == DragEnding::PressEscape) {
            if (!SendKey(VK_ESCAPE, 0) || !SendKey(VK_ESCAPE, KEYEVENTF_KEYUP)) {
                return "SendInput failed to press Escape.";
            }
            return {};
        }
        if (!SendMouse(MOUSEEVENTF_LEFTUP)) {
            return "SendInput failed to release the button.";
        }
        return {};
    }

    DWORD dragThreadId_;
    POINT from_;
    POINT to_;
    HANDLE targetEntered_;
    DragEnding ending_;
    // Atomic because the test thread writes it while the player thread polls it.
    std::atomic<bool> dragEnded_{false};
    // Written only on the player thread and read by Finish after the join.
    std::string problem_;
    std::thread thread_;
};

class RealDrag : public testing::Test {
protected:
    // Screen coordinates far enough apart that the two windows never overlap.
    static constexpr RECT SourceRect = {100, 100, 300, 300};
    static constexpr RECT TargetRect = {600, 100, 800, 300};
    static constexpr const wchar_t* WindowClass = L"VelmoraDragDropTestWindow";

    // OLE must be initialized for RegisterDragDrop and the drag loop; the flags record what
    // TearDown must undo, since a failed ASSERT leaves SetUp early.
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        oleInitialized_ = true;

        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = WindowClass;
        ASSERT_NE(RegisterClassW(&windowClass), 0);
        source_ = MakeWindow(SourceRect);
        target_ = MakeWindow(TargetRect);
        ASSERT_NE(source_, nullptr);
        ASSERT_NE(target_, nullptr);
        // The platform takes references on the fixture's dropTarget_, which TestDropTarget's
        // counting tolerates because the fixture owns it.
        ASSERT_EQ(RegisterDragDrop(target_, &dropTarget_), S_OK);
        targetRegistered_ = true;
        // Keyboard input goes to the foreground window's thread: this one, where the drag loop runs.
        SetForegroundWindow(source_);
        // A false condition always runs the full 100 ms, letting the new windows show and the
        // foreground change settle.
        PumpUntil([] { return false; }, 100ms);
    }

    // Revokes before destroying the target, destroys both windows before unregistering their
    // class, and uninitializes OLE last.
    void TearDown() override {
        // A test that stopped half-way may have left the button down.
        SendMouse(MOUSEEVENTF_LEFTUP);
        PumpUntil([] { return !LeftButtonDown(); }, 1s);
        if (targetRegistered_) {
            RevokeDragDrop(target_);
        }
        if (target_ != nullptr) {
            DestroyWindow(target_);
        }
        if (source_ != nullptr) {
            DestroyWindow(source_);
        }
        UnregisterClassW(WindowClass, GetModuleHandleW(nullptr));
        if (oleInitialized_) {
            OleUninitialize();
        }
    }

    // Topmost visible popups, so nothing else covers the points where the injected input lands.
    static HWND MakeWindow(const RECT& rect) {
        return CreateWindowExW(WS_EX_TOPMOST, WindowClass, L"", WS_POPUP | WS_VISIBLE, rect.left, rect.top,
                               rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    }

    static POINT Center(const RECT& rect) {
        // Integer midpoint, e.g. (100 + 300) / 2 gives 200 for the source.
        return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }

    // Presses the left button over the source window, as a user starting a drag there, and waits
    // until this thread sees it down: the drag loop reads the button from this thread's input state.
    ::testing::AssertionResult PressOnSource() {
        // Moves to the source before pressing, so the press lands where a user would start the
        // drag.
        if (!SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, Center(SourceRect)) ||
            !SendMouse(MOUSEEVENTF_LEFTDOWN)) {
            return testing::AssertionFailure() << "SendInput failed";
        }
        if (!PumpUntil(LeftButtonDown, 5s)) {
            return testing::AssertionFailure() << "the pressed button never reached the test thread";
        }
        return testing::AssertionSuccess();
    }

    // Leaves the button up and no input pending for the next drag.
    static ::testing::AssertionResult SettleInput() {
        // Releases the button only if this thread still sees it down.
        if (LeftButtonDown()) {
            SendMouse(MOUSEEVENTF_LEFTUP);
        }
        const bool buttonUp = PumpUntil([] { return !LeftButtonDown(); }, 5s);
        // A false condition drains messages for the full 100 ms so no old input reaches the next
        // drag.
        PumpUntil([] { return false; }, 100ms);
        // A quit message the drag loop passed on when it had to be stopped.
        MSG quit;
        // Removes a leftover quit message so it cannot stop the next message pump or drag loop.
        PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        return buttonUp ? testing::AssertionSuccess() : testing::AssertionFailure() << "the button stayed down";
    }

    TestDropTarget dropTarget_;
    HWND source_ = nullptr;
    HWND target_ = nullptr;

private:
    bool oleInitialized_ = false;
    bool targetRegistered_ = false;
};

// Each case must end with the expected result of StartExternalFileDrag and number of Drop calls,
// and DragEnter must always have seen files offered.
TEST_F(RealDrag, EndsAsTheUserAndTheTargetDecide) {
    struct DragCase {
        const char* name;
        DragEnding ending;
        DWORD overEffect;
        DWORD dropEffect;
        bool expectedCopied;
        int expectedDrops;
    };
    // Only a copy accepted through to the drop counts as copied; refusing only at the drop still
    // makes one Drop call, while refusing over the target or pressing Escape makes none.
    const DragCase cases[] = {
        {"the target takes a copy", DragEnding::ReleaseButton, DROPEFFECT_COPY, DROPEFFECT_COPY, true, 1},
        {"Escape cancels over a willing target", DragEnding::PressEscape, DROPEFFECT_COPY, DROPEFFECT_COPY, false, 0},
        {"the target refuses the files", DragEnding::ReleaseButton, DROPEFFECT_NONE, DROPEFFECT_NONE, false, 0},
        {"the target refuses only at the drop", DragEnding::ReleaseButton, DROPEFFECT_COPY, DROPEFFECT_NONE, false,
         1},
    };
    const std::vector<std::wstring> paths = {L"C:\\Music\\a.mp3", L"D:\\音楽\\夜に駆ける.flac"};
    for (const DragCase& dragCase : cases) {
        SCOPED_TRACE(dragCase.name);
        dropTarget_.Reset(dragCase.overEffect, dragCase.dropEffect);
        ASSERT_TRUE(PressOnSource());

        // Made after the button is down and before StartExternalFileDrag, which blocks this thread
        // until the drag ends, so the player's input drives the drag.
        DragPlayer player(GetCurrentThreadId(), Center(SourceRect), Center(TargetRect), dropTarget_.entered,
                          dragCase.ending);
        const bool copied = StartExternalFileDrag(paths);
        // Called after the drag loop has returned, so the player's waits end and its report can be
        // read.
        const std::string problem = player.Finish();
        // Input is settled before the checks, so the next case starts clean even when an
        // expectation fails.
        EXPECT_TRUE(SettleInput());

        EXPECT_EQ(problem, "");
        EXPECT_TRUE(dropTarget_.offeredFiles);
        EXPECT_EQ(copied, dragCase.expectedCopied);
        EXPECT_EQ(dropTarget_.dropCount, dragCase.expectedDrops);
        if (dragCase.expectedDrops != 0) {
            EXPECT_EQ(dropTarget_.droppedPaths, paths);
        }
    }
}

// With the button up, a drag drops at once over the target under the cursor, so no entry into the
// target shows that no drag ran.
TEST_F(RealDrag, NoPathsStartNoDrag) {
    // A drag begun with the button up drops at once where the cursor is: over the willing target here.
    // With the button down nothing would end it.
    ASSERT_TRUE(SettleInput());
    ASSERT_TRUE(SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, Center(TargetRect)));
    // The drag must only start once the cursor is really inside the target.
    ASSERT_TRUE(PumpUntil(
        [] {
            POINT cursor = {};
            return GetCursorPos(&cursor) && PtInRect(&TargetRect, cursor);
        },
        5s));
    dropTarget_.Reset(DROPEFFECT_COPY, DROPEFFECT_COPY);
    EXPECT_FALSE(StartExternalFileDrag({}));
    // A zero wait reads the event's state without blocking.
    EXPECT_EQ(WaitForSingleObject(dropTarget_.entered, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "a drag ran";

    // The same with a path does drop, so the setting above would have shown a drag.
    dropTarget_.Reset(DROPEFFECT_COPY, DROPEFFECT_COPY);
    // With one path the same setting drops on the target, which the recorded paths show.
    EXPECT_TRUE(StartExternalFileDrag({L"C:\\a.mp3"}));
    EXPECT_EQ(dropTarget_.droppedPaths, std::vector<std::wstring>{L"C:\\a.mp3"});
}

}  // namespace
