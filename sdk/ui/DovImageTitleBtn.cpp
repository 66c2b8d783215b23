/*
 * Stacks a nib button's image above its title, using edge insets computed from their measured
 * sizes.
 */
#include "sdk/ui/DovImageTitleBtn.h"

#include "host/ui/ImageView.h"
#include "host/ui/Label.h"

namespace sdk {

void DovImageTitleBtn::awakeFromNib() {
    setNeedsLayout();
    layoutIfNeeded();
    const host::Size image = imageView().frame().size();
    const host::Size title = titleLabel().intrinsicContentSize();
    // Each side takes 5 of the 10 points: an image 30 high gives the title a bottom inset of -35.
    setTitleEdgeInsets({0, -image.width, -5 - image.height, 0});
    setImageEdgeInsets({-5 - title.height, 0, 0, -title.width});
}

} // namespace sdk
