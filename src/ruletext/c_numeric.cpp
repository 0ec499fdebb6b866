#include "ruletext/c_numeric.h"

namespace {

locale_t c_locale() {
    // Made once and kept for the life of the process.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

}  // namespace

CNumericScope::CNumericScope() : previous_(static_cast<locale_t>(0)) {
    if (c_locale() != static_cast<locale_t>(0)) {
        previous_ = uselocale(c_locale());
    }
}

CNumericScope::~CNumericScope() {
    if (previous_ != static_cast<locale_t>(0)) {
        uselocale(previous_);
    }
}
