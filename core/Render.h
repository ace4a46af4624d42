#pragma once

#include <cstdint>
#include <vector>

#include "core/ComplexPoint.h"
#include "core/ViewWindow.h"

namespace kestrane {

// The points of the last Mandelbrot render, indexed [column][row]: W + 1 columns of H + 1.
class PointGrid {
public:
    void Allocate(int columns, int rows);
    void Release();
    bool Empty() const { return columns_ == 0; }
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < columns_ && y < rows_; }
    ComplexPoint& At(int x, int y) { return points_[static_cast<std::size_t>(x) * rows_ + y]; }
    const ComplexPoint& At(int x, int y) const { return points_[static_cast<std::size_t>(x) * rows_ + y]; }
    ComplexPoint* Column(int x) { return &points_[static_cast<std::size_t>(x) * rows_]; }

private:
    std::vector<ComplexPoint> points_;
    int columns_ = 0;
    int rows_ = 0;
};

// One column of a Mandelbrot picture: the H + 1 rows of column x of a W x H picture.
// Writes the escape count of every row into counts[0..H] and the point into points[0..H].
void MandelColumn(const ViewWindow& w, int W, int H, int x, int limit, int* counts,
                  ComplexPoint* points);

// One column of a Julia picture of divisor H for the constant (cre, cim).
void JuliaColumn(const ViewWindow& w, int H, int x, double cre, double cim, int limit,
                 int* counts);

// Part of one row of a picture: the escape counts of pixels x0 .. x0 + count - 1 of row y,
// each exactly the count that MandelColumn or JuliaColumn gives that pixel. A picture larger
// than memory is computed in bands of rows with these.
void MandelRow(const ViewWindow& w, int W, int H, int y, int x0, int count, int limit,
               int* counts);
void JuliaRow(const ViewWindow& w, int H, int y, int x0, int count, double cre, double cim,
              int limit, int* counts);

// The same two columns computed with the plain escape loop, one step at a time to the
// limit. They give the same counts and points as the two above; tests and benchmarks
// measure the others against them.
void MandelColumnReference(const ViewWindow& w, int W, int H, int x, int limit, int* counts,
                           ComplexPoint* points);
void JuliaColumnReference(const ViewWindow& w, int H, int x, double cre, double cim, int limit,
                          int* counts);

}  // namespace kestrane
