// Writes the web page's window from the window's description, at build time:
// the template's @CAPTION@ becomes the caption, @CONTROLS@ the nine controls'
// elements and @LAYOUT@ the style rules that place them. The page draws its
// own frame: a 4-pixel border and a 23-pixel title bar inside the outer size.
//
//   page_generator index.html.in roots.css.in OUTPUT_FOLDER
//
// Edit1 -> <input id="Edit1" ... aria-labelledby="Label1" data-tab-order="0">
//          #Edit1 { left: 128px; top: 48px; width: 129px; height: 32px; }
#include "form/form.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

namespace {

constexpr int kBorder = 4;
constexpr int kTitleBar = 23;

using roots::form::Control;
using roots::form::ControlKind;
using roots::form::Form;

std::string Escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// The caption that names a box, if any.
const Control* CaptionOf(const Form& form, std::string_view box) {
    for (const Control& control : form.controls) {
        if (control.names == box) return &control;
    }
    return nullptr;
}

std::string Element(const Form& form, const Control& control) {
    const std::string id = std::string(control.name);
    std::string tab;
    if (control.tabOrder >= 0) tab = " data-tab-order=\"" + std::to_string(control.tabOrder) + "\"";
    switch (control.kind) {
        case ControlKind::kLabel:
            // A caption, not a <label>: a click on it moves no focus.
            return "<div id=\"" + id + "\" class=\"caption\">" + Escaped(control.text) + "</div>";
        case ControlKind::kResultArea:
            // Not a live region itself: its lines would be announced one by
            // one, in no set order (the page's ResultAnnouncement is one).
            return "<div id=\"" + id + "\" class=\"result-area\" role=\"group\" aria-label=\"" +
                   Escaped(form.resultAreaName) + "\"></div>";
        case ControlKind::kEdit: {
            std::string labelled;
            if (const Control* caption = CaptionOf(form, control.name)) {
                labelled = " aria-labelledby=\"" + std::string(caption->name) + "\"";
            }
            return "<input id=\"" + id + "\" type=\"text\" value=\"" + Escaped(control.text) +
                   "\" spellcheck=\"false\" autocomplete=\"off\"" + labelled + tab + ">";
        }
        case ControlKind::kButton:
            return "<button id=\"" + id + "\" type=\"button\" data-on-click=\"" + std::string(control.onClick) + "\"" +
                   tab + ">" + Escaped(control.text) + "</button>";
    }
    return {};
}

std::string Px(int value) { return std::to_string(value) + "px"; }

std::string Rules(const Form& form) {
    std::ostringstream css;
    css << "body { font-size: " << Px(form.font.pixels) << "; line-height: " << Px(form.font.textHeight) << "; }\n";
    css << ".window { width: " << Px(form.outer.width) << "; height: " << Px(form.outer.height) << "; }\n";
    css << ".client { top: " << Px(kTitleBar) << "; width: " << Px(form.outer.width - 2 * kBorder)
        << "; height: " << Px(form.outer.height - kTitleBar - 2 * kBorder) << "; }\n";
    css << ".title-bar { height: " << Px(kTitleBar) << "; line-height: " << Px(kTitleBar) << "; }\n";
    css << ".window { border-width: " << Px(kBorder) << "; }\n";
    for (const Control& control : form.controls) {
        css << "#" << control.name << " { left: " << Px(control.rect.left) << "; top: " << Px(control.rect.top) << ";";
        // Captions are sized to their text, one line high.
        if (control.kind != ControlKind::kLabel) {
            css << " width: " << Px(control.rect.width) << "; height: " << Px(control.rect.height) << ";";
        }
        css << " }\n";
    }
    return css.str();
}

std::string Controls(const Form& form) {
    std::string html;
    for (const Control& control : form.controls) html += "    " + Element(form, control) + "\n";
    if (!html.empty()) html.pop_back();
    return html;
}

bool Replace(std::string& text, std::string_view placeholder, const std::string& value) {
    bool found = false;
    for (std::size_t at; (at = text.find(placeholder)) != std::string::npos; found = true) {
        text.replace(at, placeholder.size(), value);
    }
    return found;
}

bool Generate(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) return false;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const Form& form = roots::form::MainWindow();
    Replace(text, "@CAPTION@", Escaped(form.caption));
    Replace(text, "@CONTROLS@", Controls(form));
    Replace(text, "@LAYOUT@", Rules(form));
    std::ofstream out(to, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

std::string BaseName(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    return name.substr(0, name.size() - 3);  // without ".in"
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: page_generator index.html.in roots.css.in OUTPUT_FOLDER\n");
        return 2;
    }
    for (int i = 1; i <= 2; ++i) {
        const std::string from = argv[i];
        const std::string to = std::string(argv[3]) + "/" + BaseName(from);
        if (!Generate(from, to)) {
            std::fprintf(stderr, "page_generator: cannot write %s from %s\n", to.c_str(), from.c_str());
            return 1;
        }
    }
    return 0;
}
