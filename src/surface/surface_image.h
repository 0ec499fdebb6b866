#pragma once
// The picture of a surface as plain pixels, the same for the window and for
// the command line's PNG: the heat map cell by cell in the colours of the
// scale, the points where no rule fires hatched, the contour lines black.
// For one input the characteristic curve on white, its no-rule stretches
// hatched below the curve. Row 0 of the pixels is the top of the picture
// (the highest y).

#include <cstdint>
#include <span>
#include <vector>

#include "surface/surface.h"

struct SurfaceImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width × height × 3
};

// Pixel coordinates of a sample position (column, row in sample
// coordinates) in a picture of that size: cell centres, y upwards.
double surface_pixel_x(const Surface& surface, int width, double column);
double surface_pixel_y(const Surface& surface, int height, double row);

void surface_render(const Surface& surface, std::span<const double> levels, int width, int height,
                    SurfaceImage* image);

// The PNG file of an image (8-bit RGB, stored deflate blocks).
std::vector<std::uint8_t> png_encode(const SurfaceImage& image);
