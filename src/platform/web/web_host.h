// The browser host: the system runs in a web page, built with emscripten.
// The page (index.html, kalmo-page.js, its service worker kalmo-sw.js and
// manifest kalmo.webmanifest) owns the HTML side; this backend
// draws into its canvas and takes the events it queues.
//
// Implemented features:
// - the planes drawn into the page's <canvas id="screen"> (640 x 400, the
//   eight colours, fully opaque), converting only the band of rows that
//   changed; the page scales it to fit (by whole factors where it can);
// - keys with SHIFT and CTRL, the two buttons and relative mouse motion
//   (Pointer Lock after the first click, which only captures), taken from
//   the page's queue one key, shift or button change a sense, as the window
//   host does;
// - the system's one input loop hands control back to the browser whenever
//   it waits: an idle editor waits for the page's next event and costs
//   nothing; a busy one gives the browser a turn about every 16 ms; a wait
//   for time (the banner, the buzzer) is a timer; the page runs the loop on
//   each time through kalmo_resume;
// - the buzzer as a WebAudio square tone of about 2 kHz;
// - files: the POSIX file services over the working folder, an IndexedDB
//   mount that a save writes back at once (its fsync), so saved fonts
//   survive a reload; the page can download the file last loaded or saved;
// - the window title becomes the page's title; start-up failures and the
//   system's messages (a failed Load) are shown on the page too;
// - gzip and PNG through the formats' own codecs, in plain calls (web_codec.cpp);
// - for the page's Help panel: the longest file name (the help and the
//   formats come from the program itself, src/page_texts.cpp).
// Not done: no program runs (Ms-dos returns at once, as on the desktop with
// no terminal); no close request (the page is simply closed); no command
// line but the font the page names (?font=NAME).
#pragma once

#include "platform/host_main.h"

// Its entry in the program's table of backends ("web", the default): its
// start tells the page the screen's size and the key events and mounts the
// files.
extern const HostEntry web_host_entry;
