// The Windows card: opens further windows on this page, maximizes and zooms this one.
(() => {
  const internals = window.__NATIVE_INTERNALS__;
  const label = internals?.metadata?.currentWindow?.label ?? 'main';
  let zoom = 1;
  let opened = 0;

  async function run(command, args) {
    if (!internals) {
      show('window-answer', 'not inside the desktop client');
      return;
    }
    try {
      show('window-answer', `${command}: ${JSON.stringify(await internals.invoke(command, args))}`);
    } catch (error) {
      show('window-answer', `${command} refused: ${error}`);
    }
  }

  function setZoom(factor) {
    zoom = Math.min(3, Math.max(0.5, Math.round(factor * 10) / 10));
    show('zoom', `${Math.round(zoom * 100)} %`);
    run('plugin:webview|set_webview_zoom', { value: zoom });
  }

  show('window-label', label);
  document.getElementById('open-window').addEventListener('click', () => {
    opened += 1;
    run('plugin:webview|create_webview_window', {
      options: { label: `${label}-${opened}`, url: location.href, title: `Zoraradod ${opened}`,
                 width: 900, height: 640 },
    });
  });
  document.getElementById('toggle-maximize').addEventListener(
      'click', () => run('plugin:window|toggle_maximize'));
  document.getElementById('zoom-in').addEventListener('click', () => setZoom(zoom + 0.1));
  document.getElementById('zoom-out').addEventListener('click', () => setZoom(zoom - 0.1));
  document.getElementById('zoom-reset').addEventListener('click', () => setZoom(1));
})();
