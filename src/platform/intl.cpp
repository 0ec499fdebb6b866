#include "platform/intl.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>

IntlDateFormat intl_date_format_from(const char* d_fmt) {
    IntlDateFormat result{0, '/'};
    if (!d_fmt) {
        return result;
    }
    // "%F" is year-month-day with "-"; "%D" is month/day/year with "/".
    if (std::strstr(d_fmt, "%F")) {
        return {2, '-'};
    }
    if (std::strstr(d_fmt, "%D")) {
        return result;
    }
    // Each entry holds the rank at which its field appeared, -1 while unseen: "%d.%m.%Y" gives 0,
    // 1, 2 and '.', hence order 1.
    int positions[3] = {-1, -1, -1};  // day, month, year
    char separator = 0;
    int field = 0;
    for (const char* p = d_fmt; *p; ++p) {
        if (*p == '%' && p[1]) {
            const char c = *++p;
            // Steps over a modifier, so that "%Ey" still counts as the year.
            if (c == 'E' || c == 'O' || c == '-' || c == '_' || c == '0') {
                if (!p[1]) {
                    break;
                }
                ++p;
            }
            switch (*p) {
                case 'd':
                case 'e':
                    positions[0] = field++;
                    break;
                case 'm':
                case 'b':
                case 'h':
                    positions[1] = field++;
                    break;
                case 'y':
                case 'Y':
                    positions[2] = field++;
                    break;
                default:
                    break;
            }
        } else if (!separator && field > 0 && *p != ' ') {
            // Only the first literal after a field counts; leading text and spaces are passed
            // over.
            separator = *p;
        }
    }
    const int day = positions[0], month = positions[1], year = positions[2];
    if (day < 0 || month < 0 || year < 0) {
        return result;
    }
    if (day < month && month < year) {
        result.order = 1;
    } else if (year < month && month < day) {
        result.order = 2;
    } else {
        result.order = 0;
    }
    if (separator) {
        result.separator = separator;
    }
    return result;
}

IntlDateFormat intl_date_format() {
    locale_t user = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (!user) {
        return kWorkbenchDateFormat;
    }
#ifdef _NL_LOCALE_NAME
    // Without a chosen locale the C library's American default would put
    // the month first in a German workbench.
    const char* name = nl_langinfo_l(_NL_LOCALE_NAME(LC_TIME), user);
    if (!name || !*name || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0) {
        freelocale(user);
        return kWorkbenchDateFormat;
    }
#endif
    IntlDateFormat result = intl_date_format_from(nl_langinfo_l(D_FMT, user));
    freelocale(user);
    return result;
}
