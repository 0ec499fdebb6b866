#pragma once
// Platforms that are installed for as long as they live, and give the one
// before back when they go. For a command, a test or a fuzz run that wants
// the core's boxes and messages for itself.

#include <cstdint>
#include <string>

#include "platform/platform.h"

class ScopedPlatform : public Platform {
  public:
    ScopedPlatform() : previous_(platform_install(this)) {}
    ~ScopedPlatform() override { platform_install(previous_); }
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

  private:
    Platform* previous_;
};

// Boxes print nothing and answer with their default button.
class QuietPlatform : public ScopedPlatform {
  public:
    int message_box(Window owner, const std::string& text, const std::string& caption,
                    std::uint32_t style) override;
};
