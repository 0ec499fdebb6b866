#pragma once
// The user's way of writing dates.

// order: 0 month/day/year, 1 day/month/year, 2 year/month/day.
struct IntlDateFormat {
    int order;
    char separator;
};

// The workbench's own way, day.month.year, for a user who chose no locale.
inline constexpr IntlDateFormat kWorkbenchDateFormat{1, '.'};

// Read from the C library's locale (LC_TIME's date format); day.month.year
// when no locale is chosen (C, POSIX), month/day/year with "/" when the
// chosen locale's format says nothing usable.
IntlDateFormat intl_date_format();

// The same reading for a given strftime-style date format, e.g. "%d.%m.%Y".
IntlDateFormat intl_date_format_from(const char* d_fmt);
