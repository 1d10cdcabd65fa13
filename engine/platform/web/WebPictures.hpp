// The engine's pictures decoded by the browser's own decoder, in a worker of the page.
#pragma once

namespace eng {

/// From now on a picture file the page's worker has decoded is taken from it (web/site/page.js
/// sends it each picture file as it lands); any other is read by libpng, as everywhere.
void useBrowserPictures();

} // namespace eng
