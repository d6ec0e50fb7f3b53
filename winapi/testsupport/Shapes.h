// Test support of the layer: shapes in painted pictures, for tests that measure what was drawn
// (a check box's square, a tick, an arrow) rather than compare it whole.
#pragma once

#include <windows.h>

#include "testlib/ImageGen.h"
#include "winapi/drivers/headless/HeadlessDriver.h"
#include "winapi/testsupport/PaintCheck.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace winapi::testsupport {

using lumetra::testlib::Picture;

/// Which pixels (0xRRGGBB, alpha aside) belong to what is measured.
using PixelTest = std::function<bool(uint32_t)>;

inline bool isBlack(uint32_t rgb) { return rgb == 0; }

/// The colour of a pixel, 0xRRGGBB, as the tests see it.
inline uint32_t rgbAt(const Picture& picture, int x, int y) { return picture.at(x, y) & 0xFFFFFFu; }

/// The part `r` of a captured surface (all of it by default), cut to the surface.
inline Picture pictureOf(const PixelBuffer& buffer, RECT r = RECT{0, 0, 0x7FFFFFFF, 0x7FFFFFFF}) {
  const RECT surface{0, 0, buffer.width, buffer.height};
  if (!IntersectRect(&r, &r, &surface)) r = RECT{};
  Picture p(r.right - r.left, r.bottom - r.top);
  for (int y = r.top; y < r.bottom; ++y)
    std::copy(buffer.row(y) + r.left, buffer.row(y) + r.right, &p.at(0, y - r.top));
  return p;
}

/// What a canvas holds.
inline Picture pictureOf(const Canvas& canvas) {
  Picture p(canvas.width(), canvas.height());
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) p.at(x, y) = canvas.at(x, y);
  }
  return p;
}

/// The whole picture as an area.
inline RECT wholeOf(const Picture& picture) { return RECT{0, 0, picture.width, picture.height}; }

/// Pixels joined side by side that pass a test: their bounding box and their number.
struct Shape {
  RECT box{};
  int pixels = 0;

  SIZE size() const { return SIZE{box.right - box.left, box.bottom - box.top}; }
};

/// The shape of the pixels within `area` joined to the one at `at`; empty when that one fails
/// the test. `seen` marks the pixels taken (one entry per pixel of the picture).
inline Shape shapeAt(const Picture& picture, const RECT& area, POINT at, const PixelTest& part,
                     std::vector<char>* seen = nullptr) {
  std::vector<char> own;
  if (seen == nullptr) {
    own.assign(picture.pixels.size(), 0);
    seen = &own;
  }
  RECT inside;
  const RECT whole = wholeOf(picture);
  if (!IntersectRect(&inside, &area, &whole)) return Shape{};
  Shape shape{RECT{at.x, at.y, at.x, at.y}, 0};
  std::vector<POINT> todo{at};
  while (!todo.empty()) {
    const POINT p = todo.back();
    todo.pop_back();
    if (!PtInRect(&inside, p)) continue;
    char& mark = (*seen)[static_cast<size_t>(p.y) * picture.width + p.x];
    if (mark != 0 || !part(rgbAt(picture, p.x, p.y))) continue;
    mark = 1;
    ++shape.pixels;
    shape.box = RECT{std::min(shape.box.left, p.x), std::min(shape.box.top, p.y), std::max(shape.box.right, p.x + 1),
                     std::max(shape.box.bottom, p.y + 1)};
    for (POINT next : {POINT{p.x + 1, p.y}, POINT{p.x - 1, p.y}, POINT{p.x, p.y + 1}, POINT{p.x, p.y - 1}}) {
      todo.push_back(next);
    }
  }
  return shape;
}

/// Every shape within `area`, in the order their first pixels come column by column from the
/// left, each column from the top.
inline std::vector<Shape> shapesIn(const Picture& picture, const RECT& area, const PixelTest& part) {
  std::vector<Shape> shapes;
  std::vector<char> seen(picture.pixels.size(), 0);
  RECT inside;
  const RECT whole = wholeOf(picture);
  if (!IntersectRect(&inside, &area, &whole)) return shapes;
  for (int x = inside.left; x < inside.right; ++x) {
    for (int y = inside.top; y < inside.bottom; ++y) {
      Shape shape = shapeAt(picture, inside, POINT{x, y}, part, &seen);
      if (shape.pixels > 0) shapes.push_back(shape);
    }
  }
  return shapes;
}

/// The bounding box of every pixel within `area` that passes the test, joined or not; empty when
/// none does.
inline RECT boundsIn(const Picture& picture, const RECT& area, const PixelTest& part) {
  RECT box{};
  for (const Shape& shape : shapesIn(picture, area, part)) UnionRect(&box, &box, &shape.box);
  return box;
}

}  // namespace winapi::testsupport
