// The page's half of the web backend: every function that WebBackend.cpp declares `extern "C"`
// is defined here, and Emscripten links them into the program's script (--js-library). The
// browser's events are queued for the core's loop, the canvas shows its frames, the waits and
// sleeps give control back to the browser (Asyncify), a 2D canvas measures and draws the text,
// and a <dialog> is the box.
//
// The browser hands events to JavaScript only while the program is not running, so the
// program's waits and sleeps return to it. The event listeners only queue what happened; the
// core's event loop takes it from the queue, as it does from a window system's.
//
// Every Emscripten from 3.1.6 on links this file as it is: each function is written with the
// `function` keyword, which 3.1.6 rewrites to name it; strings are read with the browser's
// TextDecoder, as UTF8ToString is part of 3.1.6's runtime but a library function that must be
// named in __deps later; and the link names the two waits to Asyncify (ASYNCIFY_IMPORTS), as
// 3.1.6 does not read the __async that later versions read.

mergeInto(LibraryManager.library, {
    // The numbers that cross between this file and WebBackend.cpp. The build writes them into
    // WebBoundary.h, where the C++ reads them by these names, and checks there those that name
    // the core's own values (platform/Backend.h) against them.
    $Boundary: {
        // What a queued event is.
        EventPress: 1,
        EventDoublePress: 2,
        EventMove: 3,
        EventRelease: 4,
        EventResize: 5,
        EventRatio: 6,
        EventClose: 7,
        EventCancel: 8,
        // The keys and buttons held (TShiftFlag). A finger's and a pen's own flags are the
        // core's to add, from the device.
        ssShift: 1,
        ssAlt: 2,
        ssCtrl: 4,
        ssLeft: 8,
        ssRight: 16,
        ssMiddle: 32,
        // The button pressed or released (TMouseButton).
        mbLeft: 0,
        mbRight: 1,
        mbMiddle: 2,
        // What moves the pointer (TPointerDevice).
        DeviceMouse: 0,
        DeviceTouch: 1,
        DevicePen: 2
    },

    // What the page keeps between calls. The page's tests follow the program through an
    // observer that a script of theirs gives the module before it starts (Module.observer,
    // tests/web/counters.js); the page that players load has none.
    $WebPage__deps: ['$Boundary'],
    // The first text that a page measures costs the browser's fonts their start, 10 to 20 ms.
    // The script has it done as soon as it has set the module compiling, while the page waits,
    // rather than between the program's start and its first frame.
    $WebPage__postset: 'setTimeout(function() { WebPage.startFonts(); });',
    $WebPage: {
        // Events not yet taken, each an array of numbers as web_take_event writes them.
        queue: [],
        // Resolves the wait in progress; woken tells a wait that the program was woken first.
        wake: null,
        woken: false,
        // Whether the browser has still to paint the frame presented last.
        painting: false,
        signal: function() {
            if (WebPage.wake) {
                const wake = WebPage.wake;
                WebPage.wake = null;
                wake();
            }
        },
        push: function(event) {
            WebPage.queue.push(event);
            WebPage.signal();
        },
        // Tells the observer, if there is one: waiting(idle) as the program waits, whether with
        // nothing left to do or in a box; woke() as its wait ends, slept() as its pause does;
        // presented() once a frame is on the canvas; placed(fit) as the canvas is laid out.
        tell: function(what, value) {
            const observer = Module.observer;
            if (observer) {
                observer[what](value);
            }
        },
        string: function(pointer) {
            return WebPage.decoder.decode(HEAPU8.subarray(pointer, HEAPU8.indexOf(0, pointer)));
        },
        startFonts: function() {
            if (!WebPage.measure) {
                WebPage.measure = new OffscreenCanvas(1, 1).getContext('2d');
                WebPage.measure.measureText('Quatrolle');
            }
        },
        font: function(family, size, bold) {
            return (bold ? 'bold ' : '') + size + 'px ' + WebPage.string(family);
        }
    },

    // Sets up the page once: the listeners and what the other calls share. Positions are CSS
    // pixels from the canvas's corner, which the window turns into logical pixels.
    web_setup__deps: ['$WebPage', '$Boundary'],
    web_setup: function() {
        const page = WebPage;
        const canvas = page.canvas = document.getElementById('window');
        page.decoder = new TextDecoder();
        // The pointers whose left button is held, which the canvas has captured.
        page.held = new Set();
        // The core's buttons by the DOM's numbers of them (event.button), and the DOM's bits of
        // the same among those held (event.buttons). The back and forward buttons are neither,
        // and play nothing.
        const buttons = {0: Boundary.mbLeft, 1: Boundary.mbMiddle, 2: Boundary.mbRight};
        const heldBits = {0: 1, 1: 4, 2: 2};
        const played = (e) => e.button in buttons;
        const shiftOf = (e) => (e.shiftKey ? Boundary.ssShift : 0) | (e.altKey ? Boundary.ssAlt : 0) |
                               (e.ctrlKey ? Boundary.ssCtrl : 0) | (e.buttons & 1 ? Boundary.ssLeft : 0) |
                               (e.buttons & 2 ? Boundary.ssRight : 0) | (e.buttons & 4 ? Boundary.ssMiddle : 0);
        const deviceOf = (e) => (e.pointerType == 'touch' ? Boundary.DeviceTouch
                                 : e.pointerType == 'pen' ? Boundary.DevicePen : Boundary.DeviceMouse);
        // Every pointer with its number, and whether the browser marks it the primary one: the
        // mouse, and the first finger to touch while none did. The core follows the first
        // alone. The button comes last, as only presses and releases name one.
        const pointer = (kind, e) => {
            const r = canvas.getBoundingClientRect();
            const event = [kind, shiftOf(e), deviceOf(e), e.clientX - r.left, e.clientY - r.top,
                           e.pointerId, e.isPrimary];
            page.push(played(e) ? event.concat(buttons[e.button]) : event);
        };
        // The left button keeps a pointer's events coming to the window wherever it goes until
        // it is released; the others do not.
        const holdLeft = (e, held) => {
            if (buttons[e.button] != Boundary.mbLeft) {
                return;
            }
            if (held) {
                page.held.add(e.pointerId);
                canvas.setPointerCapture(e.pointerId);
            } else {
                page.held.delete(e.pointerId);
            }
        };
        canvas.addEventListener('pointerdown', (e) => {
            if (played(e)) {
                holdLeft(e, true);
                pointer(e.detail == 2 ? Boundary.EventDoublePress : Boundary.EventPress, e);
            }
        });
        canvas.addEventListener('pointermove', (e) => {
            // A second button pressed or released while another is held arrives as a move.
            if (played(e)) {
                const pressed = (e.buttons & heldBits[e.button]) != 0;
                holdLeft(e, pressed);
                pointer(pressed ? Boundary.EventPress : Boundary.EventRelease, e);
            } else {
                pointer(Boundary.EventMove, e);
            }
        });
        canvas.addEventListener('pointerup', (e) => {
            if (played(e)) {
                holdLeft(e, false);
                pointer(Boundary.EventRelease, e);
            }
        });
        // The browser takes a finger back to scroll or zoom, or when a system gesture begins;
        // it plays nothing then.
        canvas.addEventListener('pointercancel', (e) => {
            page.held.delete(e.pointerId);
            pointer(Boundary.EventCancel, e);
        });
        // A long press opens no menu, and selects nothing; the back and forward buttons leave
        // the page for no other.
        canvas.addEventListener('contextmenu', (e) => e.preventDefault());
        canvas.addEventListener('selectstart', (e) => e.preventDefault());
        const keepPage = (e) => {
            if (!played(e)) {
                e.preventDefault();
            }
        };
        window.addEventListener('mouseup', keepPage);
        window.addEventListener('auxclick', keepPage);
        // The ratio changes as the page is zoomed, which resizes the viewport too, or as it
        // moves to another monitor, which a media query of the present ratio notices by no
        // longer matching. Either way the window is laid out in the viewport again.
        let ratio = window.devicePixelRatio;
        const noteRatio = () => {
            if (window.devicePixelRatio != ratio) {
                ratio = window.devicePixelRatio;
                page.push([Boundary.EventRatio]);
            }
        };
        const watchRatio = () => {
            matchMedia('(resolution: ' + ratio + 'dppx)').addEventListener('change', () => {
                noteRatio();
                watchRatio();
            }, {once: true});
        };
        watchRatio();
        // A phone turned on its side, a browser's bar that comes or goes, and zooming all
        // resize the viewport.
        window.addEventListener('resize', () => {
            noteRatio();
            page.push([Boundary.EventResize]);
        });
        // Leaving the page for good closes the window: the core ends its loop as for a close
        // box. A page the browser keeps to show again on Back is only paused, and goes on
        // where it stood when it comes back.
        window.addEventListener('pagehide', (e) => {
            if (!e.persisted) {
                page.push([Boundary.EventClose]);
            }
        });
        // While the box is open the focus stays on its button, which Enter presses, whatever
        // is clicked: a click on the box's text or beside it would otherwise take the focus,
        // and Enter with it. Escape closes a modal dialog wherever the focus is.
        const box = document.getElementById('box');
        const ok = document.getElementById('box-ok');
        box.addEventListener('close', () => page.signal());
        document.addEventListener('focusin', (e) => {
            if (box.open && e.target != ok) {
                ok.focus();
            }
        });
    },

    // Writes the next event's numbers at `out`, in the order of WebBackend.cpp's QueuedEvent,
    // and returns whether there was one.
    web_take_event__deps: ['$WebPage'],
    web_take_event: function(out) {
        const event = WebPage.queue.shift();
        if (event) {
            HEAPF64.set(event, out >> 3);
        }
        return event !== undefined;
    },

    // Returns once an event is queued, the box is closed, or the program has been woken.
    // `idle` tells whether the program's own loop waits here, with nothing left to do.
    web_wait__deps: ['$WebPage', '$Asyncify'],
    web_wait__async: true,
    web_wait: function(idle) {
        return Asyncify.handleAsync(async () => {
            const page = WebPage;
            if (page.queue.length == 0 && !page.woken) {
                page.tell('waiting', idle != 0);
                await new Promise((resolve) => {
                    page.wake = resolve;
                });
                page.tell('woke');
            }
            page.woken = false;
        });
    },

    web_wake__deps: ['$WebPage'],
    web_wake: function() {
        WebPage.woken = true;
        WebPage.signal();
    },

    // Sleeps for the time given, and at least until the browser has painted the frame
    // presented last, so that no frame of a fall is replaced before it reaches the screen. A
    // hidden page paints nothing, so there the time alone counts. The core makes up for a
    // sleep that woke late, as the browser's timers do, on the pause that follows.
    web_sleep__deps: ['$WebPage', '$Asyncify'],
    web_sleep__async: true,
    web_sleep: function(milliseconds) {
        return Asyncify.handleAsync(async () => {
            const timer = new Promise((resolve) => setTimeout(resolve, milliseconds));
            if (WebPage.painting && document.visibilityState == 'visible') {
                // Animation frame callbacks run just before the browser paints; a task queued
                // from one runs after that paint.
                const painted = new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
                await Promise.all([timer, painted]);
            } else {
                await timer;
            }
            WebPage.tell('slept');
        });
    },

    // Puts a rectangle of the frame on the canvas, whose pixels are 4 bytes each in the
    // canvas's order.
    web_present__deps: ['$WebPage'],
    web_present: function(frame, frameWidth, frameHeight, left, top, width, height) {
        const pixels = new Uint8ClampedArray(HEAPU8.buffer, frame, 4 * frameWidth * frameHeight);
        WebPage.canvas.getContext('2d').putImageData(new ImageData(pixels, frameWidth, frameHeight), 0, 0,
                                                     left, top, width, height);
    },

    // The frame's rectangles are all on the canvas, and wait to be painted.
    web_end_frame__deps: ['$WebPage'],
    web_end_frame: function() {
        const page = WebPage;
        if (!page.painting) {
            requestAnimationFrame(() => {
                page.painting = false;
            });
        }
        page.painting = true;
        page.tell('presented');
    },

    // Writes the room the window has, in device pixels across and down, and the screen's
    // device pixels per CSS pixel: the page's body fills the viewport, and the window takes
    // its content box, whose size in CSS pixels need not be whole.
    web_viewport: function(out) {
        const body = document.body;
        const box = body.getBoundingClientRect();
        const style = getComputedStyle(body);
        const ratio = window.devicePixelRatio || 1;
        const across = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
        const down = parseFloat(style.paddingTop) + parseFloat(style.paddingBottom);
        HEAPF64.set([Math.round((box.width - across) * ratio), Math.round((box.height - down) * ratio), ratio],
            out >> 3);
    },

    // Places the canvas on the page at device pixels of the viewport, its size on the page that
    // of its device pixels, so that each of them is one pixel of the screen. An observer is
    // told the client area's size, the ratio the core paints at, where the canvas lies in CSS
    // pixels and how many device pixels it holds.
    web_place_canvas__deps: ['$WebPage'],
    web_place_canvas: function(left, top, width, height, ratio, clientWidth, clientHeight, coreRatio) {
        const style = WebPage.canvas.style;
        style.left = (left / ratio) + 'px';
        style.top = (top / ratio) + 'px';
        style.width = (width / ratio) + 'px';
        style.height = (height / ratio) + 'px';
        WebPage.tell('placed', {width: clientWidth, height: clientHeight, ratio: coreRatio,
                                left: left / ratio, top: top / ratio, pixels: [width, height]});
    },

    // The canvas's backing store holds the core's device pixels.
    web_size_canvas__deps: ['$WebPage'],
    web_size_canvas: function(width, height) {
        const canvas = WebPage.canvas;
        if (canvas.width != width || canvas.height != height) {
            canvas.width = width;
            canvas.height = height;
        }
    },

    web_show_canvas__deps: ['$WebPage'],
    web_show_canvas: function(shown) {
        WebPage.canvas.hidden = !shown;
    },

    web_ratio: function() {
        return window.devicePixelRatio || 1;
    },

    // The window's caption is the page's title and the name of the canvas.
    web_set_title__deps: ['$WebPage'],
    web_set_title: function(caption) {
        document.title = WebPage.string(caption);
        WebPage.canvas.setAttribute('aria-label', document.title);
    },

    // A panel's text, in a line that only assistive technology sees; it describes the canvas,
    // and a change of it is read out, as the player to move is.
    web_control_text__deps: ['$WebPage'],
    web_control_text: function(control, text) {
        const id = 'text-' + WebPage.string(control);
        let line = document.getElementById(id);
        if (!line) {
            line = document.createElement('p');
            line.id = id;
            line.setAttribute('role', 'status');
            document.getElementById('texts').append(line);
            const canvas = WebPage.canvas;
            const described = canvas.getAttribute('aria-describedby');
            canvas.setAttribute('aria-describedby', described ? described + ' ' + id : id);
        }
        line.textContent = WebPage.string(text);
    },

    // The core ends a capture when the left button is no longer held, or a box opens; the
    // browser ends it by itself with the release, so it is ended here only for the pointers
    // whose left button is still down, as when a box opens.
    web_release_capture__deps: ['$WebPage'],
    web_release_capture: function() {
        const canvas = WebPage.canvas;
        for (const id of WebPage.held) {
            if (canvas.hasPointerCapture(id)) {
                canvas.releasePointerCapture(id);
            }
        }
    },

    web_open_box__deps: ['$WebPage'],
    web_open_box: function(title, text) {
        document.getElementById('box-title').textContent = WebPage.string(title);
        document.getElementById('box-text').textContent = WebPage.string(text);
        const box = document.getElementById('box');
        box.returnValue = '';
        box.showModal();
        document.getElementById('box-ok').focus();
    },

    web_box_open: function() {
        return document.getElementById('box').open;
    },

    web_close_box: function() {
        document.getElementById('box').close();
    },

    // Writes the text's layout (its advance and the font's ascent and descent) and how far its
    // glyphs reach from the baseline's left end, in the order of WebBackend.cpp's TextMetrics.
    // `family` is a CSS list of font families.
    web_measure_text__deps: ['$WebPage'],
    web_measure_text: function(family, size, bold, text, out) {
        const page = WebPage;
        page.startFonts();
        const context = page.measure;
        context.font = page.font(family, size, bold);
        const m = context.measureText(page.string(text));
        HEAPF64.set([m.width, m.fontBoundingBoxAscent, m.fontBoundingBoxDescent, m.actualBoundingBoxLeft,
                     m.actualBoundingBoxRight, m.actualBoundingBoxAscent, m.actualBoundingBoxDescent],
            out >> 3);
    },

    // Writes how much the text's glyphs cover each pixel of `width` x `height` into `coverage`,
    // a byte a pixel, with its baseline's left end at the position given: drawn opaque on a
    // transparent canvas, whose opacity is then the coverage.
    web_text_coverage__deps: ['$WebPage'],
    web_text_coverage: function(coverage, width, height, family, size, bold, x, baseline, text) {
        const page = WebPage;
        if (!page.text) {
            page.text = new OffscreenCanvas(width, height).getContext('2d', {willReadFrequently: true});
        }
        const context = page.text;
        context.canvas.width = width;
        context.canvas.height = height;
        context.clearRect(0, 0, width, height);
        context.font = page.font(family, size, bold);
        context.fillStyle = 'white';
        context.textBaseline = 'alphabetic';
        context.fillText(page.string(text), x, baseline);
        const rgba = context.getImageData(0, 0, width, height).data;
        // The opacity is the last of each pixel's 4 bytes.
        for (let i = 0; i < width * height; ++i) {
            HEAPU8[coverage + i] = rgba[4 * i + 3];
        }
    }
});
