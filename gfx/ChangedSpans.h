#pragma once
// Row by row, the columns of an image that drawing has changed: one span [Left, Right) per row,
// grown to cover every change noted in that row.
#include <algorithm>
#include <cassert>
#include <climits>
#include <vector>

class TChangedSpans {
 public:
  // Nothing changed, in an image of `height` rows. Keeps its storage.
  void Reset(int height) {
    FLeft.assign(size_t(std::max(height, 0)), INT_MAX);
    FRight.assign(size_t(std::max(height, 0)), INT_MIN);
    FTop = int(FLeft.size());
    FBottom = 0;
  }

  void Add(int y, int left, int right) {
    if (left >= right || y < 0 || y >= int(FLeft.size())) return;
    FLeft[size_t(y)] = std::min(FLeft[size_t(y)], left);
    FRight[size_t(y)] = std::max(FRight[size_t(y)], right);
    FTop = std::min(FTop, y);
    FBottom = std::max(FBottom, y + 1);
  }

  void AddRows(int top, int bottom, int left, int right) {
    for (int y = std::max(top, 0); y < std::min(bottom, Height()); ++y) Add(y, left, right);
  }

  // Adds every span of other (of the same height, asserted).
  void Unite(const TChangedSpans& other) {
    assert(other.Height() == Height());
    for (int y = other.FTop; y < other.FBottom; ++y) Add(y, other.FLeft[size_t(y)], other.FRight[size_t(y)]);
  }

  int Height() const { return int(FLeft.size()); }
  bool Empty() const { return FTop >= FBottom; }
  // The rows [Top, Bottom) hold every change; a row without one has Left >= Right.
  int Top() const { return FTop; }
  int Bottom() const { return FBottom; }
  int Left(int y) const {
    assert(y >= 0 && y < Height());
    return FLeft[size_t(y)];
  }
  int Right(int y) const {
    assert(y >= 0 && y < Height());
    return FRight[size_t(y)];
  }

 private:
  std::vector<int> FLeft, FRight;
  int FTop = 0, FBottom = 0;
};
