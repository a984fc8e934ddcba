// @ts-check
// Windows: opens further windows on this page, maximizes and zooms this one.
(() => {
  let zoom = 1;
  let opened = 0;

  /** @param {number} factor */
  function setZoom(factor) {
    zoom = Math.min(3, Math.max(0.5, Math.round(factor * 10) / 10));
    show('zoom', `${Math.round(zoom * 100)} %`);
    tourCall('windows', `webviewWindow.getCurrentWebviewWindow().setZoom(${zoom})`, (api) =>
      api.webviewWindow.getCurrentWebviewWindow().setZoom(zoom));
  }

  // Resolves when the new window reports its creation, rejects with the refusal.
  const openWindow = () =>
    tourCall('windows', "new webviewWindow.WebviewWindow(label, { url, … })", (api) => {
      opened += 1;
      const label = `${api.webviewWindow.getCurrentWebviewWindow().label}-${opened}`;
      const created = new api.webviewWindow.WebviewWindow(label, {
        url: location.href,
        title: `Zoraradod ${opened}`,
        width: 900,
        height: 640,
      });
      return new Promise((resolve, reject) => {
        created.once('native://created', () => resolve(`opened ${label}`));
        created.once('native://error', (event) => reject(event.payload));
      });
    });
  const innerSize = () =>
    tourCall('windows', 'window.getCurrentWindow().innerSize()', (api) =>
      api.window.getCurrentWindow().innerSize());

  show('window-label', window.__NATIVE__?.webviewWindow.getCurrentWebviewWindow().label ?? '(none)');
  onClick('open-window', openWindow);
  onClick('window-size', innerSize);
  onClick('toggle-maximize', () =>
    tourCall('windows', 'window.getCurrentWindow().toggleMaximize()', (api) =>
      api.window.getCurrentWindow().toggleMaximize()));
  onClick('zoom-in', () => setZoom(zoom + 0.1));
  onClick('zoom-out', () => setZoom(zoom - 0.1));
  onClick('zoom-reset', () => setZoom(1));
  tourStep('windows', innerSize, true);
})();
