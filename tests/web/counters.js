// What the page's tests read of the program, as window.quatrolle. This script runs before the
// program's own, in the page that the tests serve (counters.py), and gives the program an
// observer, which platform/web/WebBackend.js tells what it does; the page that players load
// has none.
//
// window.quatrolle holds:
// - frames: the frames presented; times and costs: for the last of them, when each was
//   presented, and how long the program had worked on it since it last woke;
// - skipped: the frames that the program presented after a pause and then replaced before the
//   browser had painted them, which the players never saw;
// - idle: whether the program's loop waits for input with nothing left to do;
// - fit: how the window was laid out in the viewport (its logical size, the ratio the core
//   paints at, where the canvas lies in CSS pixels, and how many device pixels it holds);
// - firstFrameAt: when the first frame was presented.
(() => {
    const seen = window.quatrolle = {idle: false, frames: 0, skipped: 0, times: [], costs: []};
    const kept = 256;
    let wokeAt = performance.now();
    // Whether the browser has still to paint the frame presented last, and whether the program
    // paused since.
    let painting = false;
    let paused = false;
    const observer = {
        waiting(idle) {
            seen.idle = idle;
        },
        woke() {
            seen.idle = false;
            wokeAt = performance.now();
        },
        slept() {
            wokeAt = performance.now();
            paused = true;
        },
        presented() {
            const now = performance.now();
            if (seen.firstFrameAt === undefined) {
                seen.firstFrameAt = now;
            }
            if (painting && paused) {
                seen.skipped++;
            }
            if (!painting) {
                // Animation frame callbacks run just before the browser paints.
                requestAnimationFrame(() => {
                    painting = false;
                });
            }
            painting = true;
            paused = false;
            seen.frames++;
            seen.times.push(now);
            seen.costs.push(now - wokeAt);
            if (seen.times.length > kept) {
                seen.times.shift();
                seen.costs.shift();
            }
        },
        placed(fit) {
            seen.fit = fit;
        }
    };
    window.Module = Object.assign(window.Module || {}, {observer: observer});
})();
