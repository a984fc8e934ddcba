// The `updater` namespace of the page API: checks for an update, and the `Update` it resolves to,
// which downloads, installs and closes the native objects behind it.
(function () {
  if (!window.__NATIVE__) return;
  const internals = window.__NATIVE_INTERNALS__;
  const Resource = window.__NATIVE__.core.Resource;
  const Channel = internals.Channel;
  // Taken before the page's own scripts run, so a page that replaces them changes nothing here.
  const FetchHeaders = window.Headers;
  const headerEntries = FetchHeaders.prototype.entries;
  const apply = Reflect.apply;
  const assign = Object.assign;
  const arrayFrom = Array.from;
  const PageError = Error;

  function invoke(command, args) {
    return internals.invoke(command, args);
  }

  // The pairs a Fetch `Headers` object yields: names lower-cased and sorted, repeated names
  // combined with ", ".
  function headerPairs(init) {
    return arrayFrom(apply(headerEntries, new FetchHeaders(init), []));
  }

  function newChannel(onEvent) {
    const channel = new Channel();
    if (onEvent) channel.onmessage = onEvent;
    return channel;
  }

  class Update extends Resource {
    constructor(metadata) {
      super(metadata.rid);
      this.available = metadata.available;
      this.currentVersion = metadata.currentVersion;
      this.version = metadata.version;
      this.date = metadata.date;
      this.body = metadata.body;
      this.rawJson = metadata.rawJson;
    }

    async download(onEvent, options) {
      const args = assign({ onEvent: newChannel(onEvent), rid: this.rid }, options);
      const rid = await invoke('plugin:updater|download', args);
      this.downloadedBytes = new Resource(rid);
    }

    async install() {
      if (!this.downloadedBytes) throw new PageError('Update.install called before Update.download');
      await invoke('plugin:updater|install', { updateRid: this.rid, bytesRid: this.downloadedBytes.rid });
      this.downloadedBytes = undefined;
    }

    async downloadAndInstall(onEvent, options) {
      const args = assign({ onEvent: newChannel(onEvent), rid: this.rid }, options);
      await invoke('plugin:updater|download_and_install', args);
    }

    async close() {
      if (this.downloadedBytes) {
        await this.downloadedBytes.close();
        this.downloadedBytes = undefined;
      }
      await super.close();
    }
  }

  async function check(options) {
    const args = assign({}, options);
    if (args.headers) args.headers = headerPairs(args.headers);
    const metadata = await invoke('plugin:updater|check', args);
    return metadata.available ? new Update(metadata) : null;
  }

  Object.defineProperty(window.__NATIVE__, 'updater', {
    value: Object.freeze(assign(Object.create(null), { check, Update })),
    enumerable: true,
    writable: false,
    configurable: false,
  });
})();
