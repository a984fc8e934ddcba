// Shows what the page can see of its host and tells the demo server that it loaded.
function show(id, text) {
  document.getElementById(id).textContent = text;
}

function refresh() {
  show('location', location.href);
  show('native', window.isNativeApp === true ? 'yes' : 'not yet');
  show('size', `${window.innerWidth} × ${window.innerHeight}`);
}

// Calls a native command through the bridge and shows its answer, or why it was refused.
async function showCommand(id, command, args) {
  const internals = window.__NATIVE_INTERNALS__;
  if (!internals) {
    show(id, 'not inside the desktop client');
    return;
  }
  try {
    show(id, JSON.stringify(await internals.invoke(command, args)));
  } catch (error) {
    show(id, `refused: ${error}`);
  }
}

window.addEventListener('resize', refresh);
showCommand('app-name', 'plugin:app|name');
showCommand('app-version', 'plugin:app|version');
showCommand('refused', 'plugin:window|set_title', { title: 'not granted' });
refresh();
fetch(`/report?loaded=${encodeURIComponent(location.href)}&width=${innerWidth}&height=${innerHeight}`)
  .catch(() => {});
