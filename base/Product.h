#pragma once
// The product's name, as the user meets it: the application's title, the caption of its error
// boxes, the name of its autostart entry and of its menu item.
inline constexpr char kProductTitle[] = "Quorvane Desktop Clock";
// Its web address, drawn on the dial.
inline constexpr char ProductWebAddress[] = "www.quorvane.com";
// Its web page, which the first menu item opens: as a web address, since a bare "www...." would
// first be looked for as a file, in the current folder and on the PATH, and a program of that name
// would run instead.
inline constexpr char kProductWebPage[] = "https://www.quorvane.com";
