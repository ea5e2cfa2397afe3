#pragma once

namespace platform::qt {

// The toolkit's own texts (message-box buttons, the help window's context menu) in
// Japanese from here on. Loading the translation takes a few milliseconds that the first
// picture need not wait for, so it is loaded only before the first such text can show;
// called again, it does nothing.
void useJapaneseToolkitTexts();

} // namespace platform::qt
