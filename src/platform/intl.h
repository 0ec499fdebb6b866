#pragma once
// The user's way of writing dates.

// order: 0 month/day/year, 1 day/month/year, 2 year/month/day.
struct IntlDateFormat {
    int order;
    char separator;
};

// Read from the C library's locale (LC_TIME's date format); month/day/year
// with "/" when the locale says nothing usable.
IntlDateFormat intl_date_format();

// The same reading for a given strftime-style date format, e.g. "%d.%m.%Y".
IntlDateFormat intl_date_format_from(const char* d_fmt);
