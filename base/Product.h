#pragma once
// The product's name, as the user meets it: the application's title, the caption of its error
// boxes, the name of its autostart entry and of its menu item.
inline constexpr char kProductTitle[] = "Quorvane Desktop Clock";
