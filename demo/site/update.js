// The update flow, driven from the page as the platform's web app drives it: check the update
// endpoint, download the offered package with a progress bar (the native side verifies its
// signature), then install it over the running bundle and relaunch into the new version.
(function () {
  const element = (id) => document.getElementById(id);
  const status = (text) => {
    element('update-status').textContent = text;
  };
  const internals = window.__NATIVE_INTERNALS__;
  let update = null;

  // The updater through the page API object when the page has one; otherwise the same commands
  // through the bridge itself, so the demo works in every build.
  function updaterApi() {
    const api = window.__NATIVE__;
    if (api?.updater && api?.process) {
      return { check: () => api.updater.check(), relaunch: () => api.process.relaunch() };
    }
    const invoke = (command, args) => internals.invoke(command, args);
    const offer = (metadata) => ({
      ...metadata,
      downloaded: null,
      async close() {
        if (this.downloaded !== null) await invoke('plugin:resources|close', { rid: this.downloaded });
        await invoke('plugin:resources|close', { rid: this.rid });
      },
      async download(onEvent) {
        const onEventChannel = new internals.Channel(onEvent);
        this.downloaded = await invoke('plugin:updater|download', { onEvent: onEventChannel, rid: this.rid });
      },
      async install() {
        await invoke('plugin:updater|install', { updateRid: this.rid, bytesRid: this.downloaded });
        this.downloaded = null;
      },
    });
    return {
      async check() {
        const metadata = await invoke('plugin:updater|check', {});
        return metadata.available ? offer(metadata) : null;
      },
      relaunch: () => invoke('plugin:process|restart'),
    };
  }

  function megabytes(bytes) {
    return `${(bytes / 1e6).toFixed(1)} MB`;
  }

  // Feeds the progress bar from the download's Started, Progress and Finished messages. Without
  // a length the bar stays indeterminate (no value) until the download finishes. The messages
  // travel apart from the command's answer and may arrive after it: `onFinished` decides what the
  // last one still says.
  function progressHandler(onFinished) {
    const bar = element('download-progress');
    const amount = element('download-amount');
    let total = null;
    let received = 0;
    return (message) => {
      if (message.event === 'Started') {
        total = message.data.contentLength;
        if (total) bar.max = total;
        else bar.removeAttribute('value');
      } else if (message.event === 'Progress') {
        received += message.data.chunkLength;
        if (total) bar.value = received;
        amount.textContent = total
          ? `${megabytes(received)} of ${megabytes(total)}`
          : megabytes(received);
      } else if (message.event === 'Finished') {
        bar.max = 1;
        bar.value = 1;
        onFinished();
      }
    };
  }

  function showOffer(offer) {
    element('offer-version').textContent = offer.version;
    element('offer-date').textContent = offer.date ?? '(not given)';
    element('offer-notes').textContent = offer.body ?? '(none)';
    element('update-offer').hidden = false;
  }

  // Runs one step with its button disabled; a failure shows the native side's message.
  async function step(button, work) {
    button.disabled = true;
    try {
      await work();
    } catch (error) {
      status(`Failed: ${error}`);
    } finally {
      button.disabled = false;
    }
  }

  async function check() {
    status('Checking…');
    if (update) await update.close();
    update = await updater.check();
    element('download-update').hidden = !update;
    element('install-update').hidden = true;
    if (!update) {
      element('update-offer').hidden = true;
      status('Up to date.');
      return;
    }
    showOffer(update);
    status(`Version ${update.version} is available.`);
  }

  async function download() {
    status('Downloading…');
    let verified = false;
    await update.download(
      progressHandler(() => verified || status('Downloaded; checking the signature…')),
    );
    verified = true;
    status(`Version ${update.version} is downloaded and its signature verified.`);
    element('download-update').hidden = true;
    element('install-update').hidden = false;
  }

  async function installAndRelaunch() {
    status('Installing…');
    await update.install();
    status('Installed; relaunching…');
    await updater.relaunch();
  }

  async function showRunningVersion() {
    try {
      const version = await internals.invoke('plugin:app|version');
      element('running-version').textContent = version;
    } catch (error) {
      element('running-version').textContent = `unknown: ${error}`;
    }
  }

  if (!internals) {
    status('Not inside the desktop client.');
    element('check-update').disabled = true;
    return;
  }
  const updater = updaterApi();
  showRunningVersion();
  const bind = (id, work) =>
    element(id).addEventListener('click', (event) => step(event.currentTarget, work));
  bind('check-update', check);
  bind('download-update', download);
  bind('install-update', installAndRelaunch);
})();
