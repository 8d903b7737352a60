// The process-wide table behind bitmap handles. Handles are never reused, so a
// stale handle is simply unknown rather than someone else's picture.
#include <map>
#include <memory>
#include <mutex>

#include "platform/errors.h"
#include "platform/surface/surface.h"

namespace pv {
namespace {

// Owns every registered bitmap; `lock` guards both the map and the counter, so each function below
// holds it for its whole lookup.
struct THandleTable {
    std::mutex lock;
    std::map<HBITMAP, std::unique_ptr<TBitmap>> bitmaps;
    // Starts at 1 and only counts up, so handles come out 1, 2, 3, ... and a deleted one is never
    // issued again.
    HBITMAP next = 1;
};

THandleTable& Table() {
    static THandleTable table;
    return table;
}

HBITMAP Register(std::unique_ptr<TBitmap> bitmap) {
    THandleTable& table = Table();
    std::lock_guard guard(table.lock);
    const HBITMAP handle = table.next++;
    table.bitmaps.emplace(handle, std::move(bitmap));
    return handle;
}

}  // namespace

// The bitmap's contents move into a heap object the table owns; the caller keeps only the number.
HBITMAP TBitmap::ReleaseHandle() { return Register(std::make_unique<TBitmap>(std::move(*this))); }

bool DeleteObject(HBITMAP handle) {
    // Declared before the guard, so it is destroyed after the guard unlocks.
    std::unique_ptr<TBitmap> doomed;  // freed after the lock is let go
    THandleTable& table = Table();
    std::lock_guard guard(table.lock);
    auto it = table.bitmaps.find(handle);
    // An unknown or already deleted handle, including a second delete, gives false.
    if (it == table.bitmaps.end()) return false;
    doomed = std::move(it->second);
    table.bitmaps.erase(it);
    return true;
}

bool GetHandleInfo(HBITMAP handle, THandleInfo& info) {
    THandleTable& table = Table();
    std::lock_guard guard(table.lock);
    auto it = table.bitmaps.find(handle);
    if (it == table.bitmaps.end()) return false;
    const TBitmap& bitmap = *it->second;
    info = {bitmap.Width(), bitmap.Height(), BitsPerPixel(bitmap.PixelFormat())};
    return true;
}

TBitmap BitmapFromHandle(HBITMAP handle) {
    THandleTable& table = Table();
    std::lock_guard guard(table.lock);
    auto it = table.bitmaps.find(handle);
    if (it == table.bitmaps.end()) throw EInvalidGraphic("Invalid bitmap handle.");
    // Returns a copy made under the lock; the table keeps its own, so the handle still needs
    // DeleteObject.
    return *it->second;
}

}  // namespace pv
