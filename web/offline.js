// Runs before the program's own script: once the page has loaded, the site's worker keeps its
// files for the next visits, which then open and play without the network. A browser without
// workers, or a page opened from a file, plays as before.
if ('serviceWorker' in navigator) {
    window.addEventListener('load', () => {
        navigator.serviceWorker.register('service-worker.js').catch(() => {});
    });
}
