#pragma once
// Today's date in the user's language and long format, where the system offers no such format
// itself (glibc's locales hold a short date and a date with the time): the locale's date-and-time
// format (nl_langinfo(_DATE_FMT), as date(1) prints it) without its time of day, its abbreviated
// day and month names written out and its days without padding. Portable text work; the shell
// hands the format to strftime.
#include <string>
#include <string_view>

// "%a %b %e %H:%M:%S %Z %Y" gives "%A %B %-e %Y"; "%a %-d. %b %H:%M:%S %Z %Y" gives
// "%A %-d. %B %Y".
std::string LongDateFormat(std::string_view dateAndTime);
