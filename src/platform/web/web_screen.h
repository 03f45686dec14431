// The browser host's picture: the planes converted into the page's canvas,
// only the band of rows that changed since the last time.
#pragma once

// The next present draws the whole picture.
void web_screen_show();
// Draws the rows that changed into the canvas; nothing when none did.
void web_screen_present();
