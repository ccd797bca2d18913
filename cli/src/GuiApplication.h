// The one QGuiApplication that orvanta-cli's pictures need (fonts, the
// raster engine), made on first use and kept until the process ends.
#pragma once

namespace orvanta::cli {

void ensureGuiApplication();

}  // namespace orvanta::cli
