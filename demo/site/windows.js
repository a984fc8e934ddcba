// @ts-check
// The Windows card: opens further windows on this page, maximizes and zooms this one.
(() => {
  const api = window.__NATIVE__;
  const current = api?.webviewWindow.getCurrentWebviewWindow();
  let zoom = 1;
  let opened = 0;

  /**
   * Runs one page API call and shows its answer or its refusal.
   * @param {string} what
   * @param {(window: Native.WebviewWindow) => Promise<unknown>} call
   */
  async function run(what, call) {
    if (!current) {
      show('window-answer', 'not inside the desktop client');
      return;
    }
    try {
      show('window-answer', `${what}: ${JSON.stringify((await call(current)) ?? null)}`);
    } catch (error) {
      show('window-answer', `${what} refused: ${error}`);
    }
  }

  /** @param {number} factor */
  function setZoom(factor) {
    zoom = Math.min(3, Math.max(0.5, Math.round(factor * 10) / 10));
    show('zoom', `${Math.round(zoom * 100)} %`);
    run('setZoom', (window) => window.setZoom(zoom));
  }

  /**
   * @param {string} id
   * @param {() => void} action
   */
  function onClick(id, action) {
    document.getElementById(id)?.addEventListener('click', action);
  }

  show('window-label', current?.label ?? 'main');
  onClick('open-window', () => {
    if (!api || !current) return show('window-answer', 'not inside the desktop client');
    opened += 1;
    const label = `${current.label}-${opened}`;
    const created = new api.webviewWindow.WebviewWindow(label, {
      url: location.href,
      title: `Zoraradod ${opened}`,
      width: 900,
      height: 640,
    });
    created.once('native://created', () => show('window-answer', `opened ${label}`));
    created.once('native://error', (event) => show('window-answer', `opening ${label} refused: ${event.payload}`));
  });
  onClick('toggle-maximize', () => run('toggleMaximize', (window) => window.toggleMaximize()));
  onClick('zoom-in', () => setZoom(zoom + 0.1));
  onClick('zoom-out', () => setZoom(zoom - 0.1));
  onClick('zoom-reset', () => setZoom(1));
})();
