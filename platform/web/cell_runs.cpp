/*
 * Finds the cells that changed since the last call and packs them into bytes. diff compares the
 * screen with its own copy, skipping rows whose version stands still, and appends runs of changed
 * neighbours; encode reads the characters from the screen itself, which must not have changed in
 * between.
 */
#include "cell_runs.h"

namespace emu::web {

void CellRuns::diff(const ScreenBuffer& screen, std::vector<CellRun>& runs) {
  const int width = screen.width();
  const int height = screen.height();
  const bool everything = width != width_ || height != height_;
  if (everything) {
    width_ = width;
    height_ = height;
    shown_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Cell{});
    versions_.assign(static_cast<std::size_t>(height), 0);
  }
  for (int y = 0; y < height; ++y) {
    std::uint64_t& version = versions_[static_cast<std::size_t>(y)];
    if (!everything && version == screen.row_version(y)) continue;
    version = screen.row_version(y);
    Cell* shown = &shown_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)];
    // Points into runs, so it holds only until the next push_back, after which it is set anew.
    CellRun* run = nullptr;  // the run the next changed cell may extend
    for (int x = 0; x < width; ++x) {
      const Cell& now = screen.cell(x, y);
      if (!everything && now == shown[x]) {
        run = nullptr;
        continue;
      }
      shown[x] = now;
      // Changed cells at 3, 4 and 5 with attributes 7, 7 and 12 give a run of two and a run of
      // one.
      if (run != nullptr && run->attr == now.attr) {
        ++run->length;
        continue;
      }
      runs.push_back(CellRun{x, y, 1, now.attr});
      run = &runs.back();
    }
  }
}

bool CellRuns::cursor_changed(const ScreenBuffer& screen) {
  const CursorState& now = screen.cursor();
  const bool changed = !cursor_known_ || now.x != cursor_.x || now.y != cursor_.y ||
                       now.size != cursor_.size || now.visible != cursor_.visible;
  cursor_known_ = true;
  cursor_ = now;
  return changed;
}

void CellRuns::forget() {
  // No screen with cells has this size, so the next diff reports every cell.
  width_ = 0;
  height_ = 0;
  cursor_known_ = false;
}

namespace {

void put16(int value, std::vector<unsigned char>& out) {
  // Low byte first: 300 goes out as 44, 1.
  out.push_back(static_cast<unsigned char>(value & 0xff));
  out.push_back(static_cast<unsigned char>((value >> 8) & 0xff));
}

}  // namespace

void encode(const ScreenBuffer& screen, const std::vector<CellRun>& runs,
            std::vector<unsigned char>& out) {
  // Each run takes seven bytes and one more per cell.
  for (const CellRun& run : runs) {
    put16(run.x, out);
    put16(run.y, out);
    put16(run.length, out);
    out.push_back(static_cast<unsigned char>(run.attr & 0xff));
    for (int x = run.x; x < run.x + run.length; ++x) out.push_back(screen.cell(x, run.y).ch);
  }
}

}  // namespace emu::web
