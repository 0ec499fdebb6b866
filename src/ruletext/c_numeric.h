#pragma once
// Numbers in rule text are always written and read with a decimal point,
// whatever numeric locale the process runs in (the Qt workbench takes the
// user's locale, where "%lf" would print a comma that the parser cannot read
// back).

#include <locale.h>

// While it lives, the calling thread formats and converts numbers in the
// "C" locale; the thread's previous locale comes back afterwards. When no
// "C" locale can be had, nothing changes.
class CNumericScope {
  public:
    CNumericScope();
    ~CNumericScope();
    CNumericScope(const CNumericScope&) = delete;
    CNumericScope& operator=(const CNumericScope&) = delete;

  private:
    locale_t previous_;
};
