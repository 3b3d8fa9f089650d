#pragma once
// The template of a dialog, as a dialog resource gives it: caption, place and size in dialog
// units, and the controls in tab order with their ids, kinds, texts and styles. TemplateDialog
// builds a dialog from one.
//
//     const DialogTemplate ColorDlg{"ColorDlg", "Setup colors", {18, 18, 142, 57}, false,
//         {{NoId, ControlKind::Label, "Number of colors:", {3, 5, 76, 8}},
//          {101, ControlKind::Edit, "1", {84, 3, 54, 12}, ControlStyle::Bordered},
//          {1, ControlKind::PushButton, "OK", {29, 40, 50, 14}}, ...}};

#include <QFont>
#include <QRect>
#include <QString>

#include <vector>

namespace zorv {

// Controls that are never looked up carry no id.
inline constexpr int NoId = -1;

enum class ControlKind {
    Label,             // left-aligned static text; words wrap
    CentredLabel,      // centred static text; words wrap
    RightLabel,        // right-aligned static text; words wrap
    PushButton,        // the cancel button is the push button with id 2
    DefaultPushButton, // pressed by Enter
    Edit,              // one line
    ListBox,
    Icon,     // Text is the icon's resource name; shown at its own size from the top-left corner
    GroupBox, // Text is its title, usually empty
};

// Styles, combined with |.
enum class ControlStyle : unsigned {
    None = 0,
    Disabled = 1u << 0,
    Bordered = 1u << 1, // a one-pixel frame around a label, list box or edit
    VerticalScroll = 1u << 2,
    AutoHorizontalScroll = 1u << 3, // an edit scrolls sideways as the text grows
    Notify = 1u << 4,               // a list box reports clicks (kept for the template's sake)
    Hidden = 1u << 5,
};
constexpr ControlStyle operator|(ControlStyle a, ControlStyle b) {
    return static_cast<ControlStyle>(unsigned(a) | unsigned(b));
}
constexpr bool HasStyle(ControlStyle styles, ControlStyle style) {
    return (unsigned(styles) & unsigned(style)) != 0;
}

struct ControlTemplate {
    int Id = NoId;
    ControlKind Kind = ControlKind::Label;
    QString Text;
    QRect Place; // x, y, width, height in dialog units
    ControlStyle Style = ControlStyle::None;
};

struct DialogTemplate {
    QString Name; // the resource name, for example "CalcDlg"
    QString Caption;
    QRect Place;            // x, y relative to the owner's client area; width, height of the client
    bool SystemMenu = true; // with a close box; without one the user cannot close it by the frame
    std::vector<ControlTemplate> Controls;
};

// Dialog units of a font: horizontal units are a quarter of the average character width and
// vertical units an eighth of the character height, measured the way Windows measures them
// (the average width of the 52 Latin letters, rounded).
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    int BaseWidth() const { return BaseX; }
    int BaseHeight() const { return BaseY; }
    int X(int units) const;
    int Y(int units) const;
    QRect ToPixels(const QRect& place) const;

private:
    int BaseX;
    int BaseY;
};

} // namespace zorv
