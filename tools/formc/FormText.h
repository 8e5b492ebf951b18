#pragma once
// The human-editable text of a form: the source from which the binary form stream is built.
//
//   object Form1: TForm1
//     Caption = 'Lumidal'          string; '' stands for one quotation mark
//     Left = 525                   integer
//     Kernel.Width = 3.0           number
//     DrawMode = dmBlend           identifier; True and False are Booleans
//     BorderIcons = []             set of identifiers
//     Bitmap.Data = png 'face.png' the image as a Data block, read from a PNG beside the text
//     Bitmaps = <                  collection
//       item
//         Bitmap.Data = png 'glass.png'
//       end>
//     object Timer1: TTimer        nested objects follow the properties
//     end
//   end
//
// Lines starting with // are comments.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "forms/FormStream.h"

// Reads a PNG into a Data block.
using TImageLoader = std::function<std::vector<uint8_t>(const std::filesystem::path&)>;

// Raises EReadError with the line number on malformed text, and on objects and collection items
// nested deeper than a form stream holds (kMaxFormDepth).
TFormObject ParseFormText(const std::string& text, const std::filesystem::path& baseDir, const TImageLoader& loadImage);
