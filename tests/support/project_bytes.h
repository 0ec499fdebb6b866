#pragma once
// A project as the bytes the writer makes of it: two projects are the same
// when their bytes are. Header only; for GoogleTest programs.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "model/project.h"
#include "projectfile/project_file.h"

inline std::vector<std::uint8_t> bytes_of(const Project* p) {
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(project_write_bytes(p, &bytes), 1);
    return bytes;
}
