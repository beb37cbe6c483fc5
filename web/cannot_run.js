// Runs before the program's own script: when the game cannot start, the page says so in a
// line of its own instead of staying blank.
Module.onAbort = () => {
    const line = document.getElementById('cannot-run');
    line.textContent = typeof WebAssembly == 'object' ?
        'Le jeu n’a pas pu se charger\u00a0: rechargez la page.' :
        'Ce jeu a besoin de WebAssembly, que ce navigateur n’offre pas.';
    line.hidden = false;
};
