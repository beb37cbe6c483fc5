// Runs before the program's own script: when the game cannot start, the page says so in a
// line of its own instead of staying blank.
const sayCannotRun = (text) => {
    const line = document.getElementById('cannot-run');
    line.textContent = text;
    line.hidden = false;
};
// Some versions of Emscripten stop without a word when the browser lacks WebAssembly.
if (typeof WebAssembly != 'object') {
    sayCannotRun('Ce jeu a besoin de WebAssembly, que ce navigateur n’offre pas.');
}
Module.onAbort = () => {
    if (typeof WebAssembly == 'object') {
        sayCannotRun('Le jeu n’a pas pu se charger\u00a0: rechargez la page.');
    }
};
