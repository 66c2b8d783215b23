/*
 * Arranges a button's image and title by measuring both and then shifting each with edge insets.
 * Insets are listed top, left, bottom, right, and a negative value pushes that edge outwards.
 */
#include "sdk/ui/ButtonPyxImageTitleSpacing.h"

#include "host/ui/Button.h"
#include "host/ui/ImageView.h"
#include "host/ui/Label.h"

namespace sdk {

void ButtonPyxImageTitleSpacing::layoutButtonWithEdgeInsetsStyle(host::Button& button, int style,
                                                                 double imageTitleSpace) {
    // The image view's frame follows the image at layout.
    button.setNeedsLayout();
    button.layoutIfNeeded();
    const host::Size image = button.imageView().frame().size();
    const host::Size title = button.titleLabel().intrinsicContentSize();
    const double iw = image.width, ih = image.height;
    const double lw = title.width, lh = title.height;
    // Image and title each move by half the space, so together they open the whole gap.
    const double h = imageTitleSpace / 2.0;
    host::EdgeInsets imageInsets;
    host::EdgeInsets titleInsets;
    switch (style) {
    case 0:
        // With a 20 x 20 image, a 40 x 10 title and a space of 6, the image gets top -13 and right
        // -40, the title left -20 and bottom -23.
        imageInsets = {-lh - h, 0, 0, -lw};
        titleInsets = {0, -iw, -ih - h, 0};
        break;
    case 1:
        imageInsets = {0, -h, 0, h};
        titleInsets = {0, h, 0, -h};
        break;
    case 2:
        imageInsets = {0, 0, -lh - h, -lw};
        titleInsets = {-ih - h, -iw, 0, 0};
        break;
    case 3:
        // The two swap places: with the same sizes the image moves right by 43 and the title left
        // by 23.
        imageInsets = {0, lw + h, 0, -lw - h};
        titleInsets = {0, -iw - h, 0, iw + h};
        break;
    default:
        break;
    }
    button.setTitleEdgeInsets(titleInsets);
    button.setImageEdgeInsets(imageInsets);
}

} // namespace sdk
