// Links that ask for a new window (target "_blank") to a web, mail or phone address open with the
// system's handler: the web view itself opens no second window.
const kExternalPrefixes = ['http://', 'https://', 'mailto:', 'tel:'];

function openExternally(event) {
  const start = event.target;
  const anchor = start && typeof start.closest === 'function' ? start.closest('a') : null;
  if (!anchor || anchor.target !== '_blank') return;
  const href = anchor.href;
  if (typeof href !== 'string' || !kExternalPrefixes.some((prefix) => href.startsWith(prefix))) return;
  window.__NATIVE_INTERNALS__.invoke('plugin:shell|open', { path: href });
  event.preventDefault();
}

function install() {
  if (document.body) document.body.addEventListener('click', openExternally);
}

if (document.readyState === 'loading') {
  document.addEventListener('DOMContentLoaded', install, true);
} else {
  install();
}
