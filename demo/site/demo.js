// Shows what the page can see of its host and tells the demo server that it loaded.
function show(id, text) {
  document.getElementById(id).textContent = text;
}

function refresh() {
  show('location', location.href);
  show('native', window.isNativeApp === true ? 'yes' : 'not yet');
  show('size', `${window.innerWidth} × ${window.innerHeight}`);
}

window.addEventListener('resize', refresh);
refresh();
fetch(`/report?loaded=${encodeURIComponent(location.href)}&width=${innerWidth}&height=${innerHeight}`)
  .catch(() => {});
