// @ts-check
// Shows what the page can see of its host and tells the demo server that it loaded.
/**
 * @param {string} id
 * @param {string} text
 */
function show(id, text) {
  const element = document.getElementById(id);
  if (element) element.textContent = text;
}

function refresh() {
  show('location', location.href);
  show('native', window.isNativeApp === true ? 'yes' : 'not yet');
  show('size', `${window.innerWidth} × ${window.innerHeight}`);
}

/**
 * Shows the answer of a page API call, or why the native side refused it.
 * @param {string} id
 * @param {(api: Native.Api) => Promise<unknown>} call
 */
async function showAnswer(id, call) {
  const api = window.__NATIVE__;
  if (!api) {
    show(id, 'not inside the desktop client');
    return;
  }
  try {
    show(id, JSON.stringify(await call(api)) ?? 'done');
  } catch (error) {
    show(id, `refused: ${error}`);
  }
}

window.addEventListener('resize', refresh);
showAnswer('app-name', (api) => api.app.getName());
showAnswer('app-version', (api) => api.app.getVersion());
showAnswer('refused', (api) => api.window.getCurrentWindow().setTitle('not granted'));
refresh();
fetch(`/report?loaded=${encodeURIComponent(location.href)}&width=${innerWidth}&height=${innerHeight}`)
  .catch(() => {});
