#pragma once

#include "platform/core/Geometry.h"

#include <gtest/gtest.h>

namespace testsupport {

// The guide's scenes place their layers to the billionth of a point.
constexpr double sceneTolerance = 1e-9;

inline void expectRect(const core::Rect& r, double x, double y, double w, double h)
{
    EXPECT_NEAR(r.x(), x, sceneTolerance);
    EXPECT_NEAR(r.y(), y, sceneTolerance);
    EXPECT_NEAR(r.width(), w, sceneTolerance);
    EXPECT_NEAR(r.height(), h, sceneTolerance);
}

inline void expectPoint(const core::Point& p, double x, double y, double tolerance = sceneTolerance)
{
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
}

}  // namespace testsupport
