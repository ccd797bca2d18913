// The launcher's pictures, drawn as SVG resources: the title picture and
// the globe of the window's icon.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace orvanta::launcher {

// The title picture rendered at `size` pixels (its own size is 960 by 720,
// 10 by 7.5 inches at 96 dots per inch).
QPixmap titlePicture(QSize size);

// The globe, rendered at 32 by 32 and 16 by 16 pixels.
QIcon globeIcon();

}  // namespace orvanta::launcher
