#pragma once
#include <string>
#include <vector>

namespace rlx::native_outputs {

// The pieces both pictures (the heat map and the summary of trainings) are written with. Their
// font is monospaced, so a label's width follows from its characters.
constexpr int kSvgFontSize = 11;
// The advance of DejaVu Sans Mono, the pictures' font, is 0.602 em; a little more is kept.
constexpr double kSvgAdvance = 0.62;

// Pixels a line of text takes at a font size.
int TextWidth(const std::string& text, int fontSize = kSvgFontSize);

// Text made safe for XML character data or an attribute value; control characters become blanks.
std::string Xml(const std::string& text);

// A <text> element at a baseline; anchor "start", "middle" or "end"; `extra` goes into the tag.
std::string SvgText(int x, int y, const std::string& text, const char* anchor = "start", const std::string& extra = "");

// The opening of a picture: its size, a title for viewers, a white ground, the program's heading
// and one line under it.
std::string SvgOpening(int width, int height, const std::string& title, const std::string& heading,
                       const std::string& subheading);

// The labels of values in their order along an axis or a legend: each the shortest of its %.1g
// to %.6g forms, with no fewer digits than keep neighbouring labels of different values apart.
std::vector<std::string> ScaleLabels(const std::vector<double>& values);

// "#rrggbb".
std::string SvgColour(int r, int g, int b);

}  // namespace rlx::native_outputs
