// Test hook, active only when OVRELIA_BUREAU_ESSAI names a script file: once
// the page has loaded, the script's text runs in the page as the body of an
// async function and its result is printed on standard output as
//   OVRELIA-ESSAI {json}     or     OVRELIA-ESSAI-ERREUR message
// The page's console messages are printed too, so policy refusals show.
#pragma once

#include <webkit2/webkit2.h>

namespace ovrelia::bureau {

void preparerEssai(WebKitWebView* vue);

}  // namespace ovrelia::bureau
