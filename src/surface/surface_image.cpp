#include "surface/surface_image.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr Rgb kInk{0, 0, 0};
constexpr Rgb kHatch{60, 60, 60};
constexpr int kHatchPitch = 6;  // pixels between the hatching's diagonals

void put(SurfaceImage* im, int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= im->width || y >= im->height) {
        return;
    }
    std::uint8_t* p = im->rgb.data() + (static_cast<std::size_t>(y) * im->width + x) * 3;
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

void line(SurfaceImage* im, double x0, double y0, double x1, double y1, Rgb c) {
    const int steps = static_cast<int>(std::ceil(std::max(std::abs(x1 - x0), std::abs(y1 - y0))));
    for (int i = 0; i <= steps; ++i) {
        const double t = steps ? static_cast<double>(i) / steps : 0.0;
        put(im, static_cast<int>(std::floor(x0 + (x1 - x0) * t)),
            static_cast<int>(std::floor(y0 + (y1 - y0) * t)), c);
    }
}

bool hatched(int x, int y) {
    return (x + y) % kHatchPitch == 0;
}

// The sample column (or row) a pixel falls into: the cells split the width
// evenly.
std::size_t cell_of(int pixel, int extent, std::size_t cells) {
    const std::size_t k =
        static_cast<std::size_t>(pixel) * cells / static_cast<std::size_t>(extent);
    return std::min(k, cells - 1);
}

void render_map(const Surface& s, std::span<const double> levels, SurfaceImage* im) {
    const std::size_t nx = s.columns();
    const std::size_t ny = s.rows();
    std::vector<Rgb> colour(s.value.size());
    for (std::size_t k = 0; k < s.value.size(); ++k) {
        colour[k] = surface_colour(surface_scale_position(s.output, s.value[k]));
    }
    std::vector<std::size_t> column(static_cast<std::size_t>(im->width));
    for (int x = 0; x < im->width; ++x) {
        column[static_cast<std::size_t>(x)] = cell_of(x, im->width, nx);
    }
    for (int y = 0; y < im->height; ++y) {
        const std::size_t r = ny - 1 - cell_of(y, im->height, ny);
        for (int x = 0; x < im->width; ++x) {
            const std::size_t k = s.at(column[static_cast<std::size_t>(x)], r);
            put(im, x, y, !s.fires[k] && hatched(x, y) ? kHatch : colour[k]);
        }
    }
    for (const ContourSegment& seg : surface_contours(s, levels)) {
        line(im, surface_pixel_x(s, im->width, seg.x0), surface_pixel_y(s, im->height, seg.y0),
             surface_pixel_x(s, im->width, seg.x1), surface_pixel_y(s, im->height, seg.y1), kInk);
    }
}

void render_curve(const Surface& s, SurfaceImage* im) {
    std::fill(im->rgb.begin(), im->rgb.end(), std::uint8_t{255});
    const std::size_t nx = s.columns();
    auto y_of = [&](double value) {
        return (1.0 - std::clamp(surface_scale_position(s.output, value), 0.0, 1.0)) *
               (im->height - 1);
    };
    for (int x = 0; x < im->width; ++x) {
        const std::size_t c = cell_of(x, im->width, nx);
        if (s.fires[c]) {
            continue;
        }
        for (int y = static_cast<int>(y_of(s.value[c])); y < im->height; ++y) {
            if (hatched(x, y)) {
                put(im, x, y, kHatch);
            }
        }
    }
    for (std::size_t c = 0; c + 1 < nx; ++c) {
        line(im, surface_pixel_x(s, im->width, static_cast<double>(c)), y_of(s.value[c]),
             surface_pixel_x(s, im->width, static_cast<double>(c + 1)), y_of(s.value[c + 1]), kInk);
    }
    if (nx == 1) {
        line(im, 0, y_of(s.value[0]), im->width - 1, y_of(s.value[0]), kInk);
    }
}

// CRC-32 (as zlib computes it) and Adler-32 for the PNG chunks and the
// zlib stream.
std::uint32_t crc32(const std::uint8_t* data, std::size_t n, std::uint32_t crc = 0) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i) {
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

void chunk(std::vector<std::uint8_t>& out, const char* type,
           const std::vector<std::uint8_t>& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(out.data() + start, out.size() - start));
}

}  // namespace

double surface_pixel_x(const Surface& s, int width, double column) {
    return (column + 0.5) * width / static_cast<double>(s.columns());
}

double surface_pixel_y(const Surface& s, int height, double row) {
    return height - (row + 0.5) * height / static_cast<double>(s.rows());
}

void surface_render(const Surface& s, std::span<const double> levels, int width, int height,
                    SurfaceImage* im) {
    im->width = std::max(width, 1);
    im->height = std::max(height, 1);
    im->rgb.assign(static_cast<std::size_t>(im->width) * im->height * 3, 0);
    if (s.value.empty()) {
        std::fill(im->rgb.begin(), im->rgb.end(), std::uint8_t{255});
        return;
    }
    if (s.y) {
        render_map(s, levels, im);
    } else {
        render_curve(s, im);
    }
}

std::vector<std::uint8_t> png_encode(const SurfaceImage& im) {
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(im.width));
    put32(header, static_cast<std::uint32_t>(im.height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
    chunk(out, "IHDR", header);

    // The rows, each behind its filter byte 0, as stored deflate blocks.
    const std::size_t row = static_cast<std::size_t>(im.width) * 3;
    std::vector<std::uint8_t> raw;
    raw.reserve((row + 1) * im.height);
    for (int y = 0; y < im.height; ++y) {
        raw.push_back(0);
        const auto begin = im.rgb.begin() + static_cast<std::ptrdiff_t>(row * y);
        raw.insert(raw.end(), begin, begin + static_cast<std::ptrdiff_t>(row));
    }
    std::vector<std::uint8_t> z = {0x78, 0x01};
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    std::size_t at = 0;
    do {
        const std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
        z.push_back(at + n == raw.size() ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(n & 0xFF));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        z.push_back(static_cast<std::uint8_t>(~n & 0xFF));
        z.push_back(static_cast<std::uint8_t>((~n >> 8) & 0xFF));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                 raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < raw.size());
    put32(z, (b << 16) | a);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}
