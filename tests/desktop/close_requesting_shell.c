/*
 * A Wayland shell for weston that does what a user closing a window does, and nothing else:
 * a second after a toplevel first commits, the compositor asks its client to close it
 * (xdg_toplevel.close). Windows are never shown; the headless test needs none.
 *
 *     weston --backend=headless-backend.so --shell=/path/to/close-requesting-shell.so
 */

#include <libweston/libweston.h>
#include <libweston/version.h>
/* Since weston 11 the desktop API is part of libweston. The versions are compared by hand:
 * WESTON_VERSION_AT_LEAST holds only within one major and minor version. */
#if WESTON_VERSION_MAJOR >= 11
#include <libweston/desktop.h>
#else
#include <libweston-desktop/libweston-desktop.h>
#endif
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <wayland-server-core.h>

enum { CloseAfterMilliseconds = 1000 };

struct shell {
    struct weston_desktop* desktop;
    struct weston_desktop_surface* toplevel;
    struct wl_event_source* close_timer;
    bool close_scheduled;
};

static int ask_to_close(void* data) {
    struct shell* shell = data;
    if (shell->toplevel) {
        printf("close_requesting_shell: asking the toplevel to close\n");
        fflush(stdout);
        weston_desktop_surface_close(shell->toplevel);
    }
    return 0;
}

static void surface_added(struct weston_desktop_surface* surface, void* data) {
    struct shell* shell = data;
    if (!shell->toplevel) {
        shell->toplevel = surface;
    }
}

static void surface_removed(struct weston_desktop_surface* surface, void* data) {
    struct shell* shell = data;
    if (shell->toplevel == surface) {
        shell->toplevel = NULL;
    }
}

static void schedule_close(struct shell* shell, struct weston_desktop_surface* surface) {
    if (surface == shell->toplevel && !shell->close_scheduled) {
        wl_event_source_timer_update(shell->close_timer, CloseAfterMilliseconds);
        shell->close_scheduled = true;
    }
}

/* Since weston 12 the offset of a commit comes as one coordinate value. */
#if WESTON_VERSION_MAJOR >= 12
static void committed(struct weston_desktop_surface* surface, struct weston_coord_surface offset,
                      void* data) {
    (void)offset;
    schedule_close(data, surface);
}
#else
static void committed(struct weston_desktop_surface* surface, int32_t sx, int32_t sy, void* data) {
    (void)sx;
    (void)sy;
    schedule_close(data, surface);
}
#endif

static const struct weston_desktop_api api = {
    .struct_size = sizeof(struct weston_desktop_api),
    .surface_added = surface_added,
    .surface_removed = surface_removed,
    .committed = committed,
};

WL_EXPORT int wet_shell_init(struct weston_compositor* compositor, int* argc, char* argv[]) {
    (void)argc;
    (void)argv;
    /* Lives as long as the compositor. */
    struct shell* shell = calloc(1, sizeof *shell);
    if (!shell) {
        return -1;
    }
    shell->close_timer = wl_event_loop_add_timer(wl_display_get_event_loop(compositor->wl_display),
                                                 ask_to_close, shell);
    shell->desktop = weston_desktop_create(compositor, &api, shell);
    return shell->close_timer && shell->desktop ? 0 : -1;
}
