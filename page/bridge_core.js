// The remaining members of the internals object: `ipc`, which hands each call to the transport,
// the file-URL helper and `Channel`, the page end of a native message stream.
(function () {
  const internals = window.__NATIVE_INTERNALS__;

  // Read-only, but configurable so that the page API's test mocks can replace it.
  function define(name, value) {
    Object.defineProperty(internals, name, { value, writable: false, configurable: true });
  }

  // The page end of a native channel. Each message carries its send index; the fetches that bring
  // messages in may finish out of order, so an early one waits until its predecessors are in.
  class Channel {
    constructor(onmessage) {
      this.__NATIVE_CHANNEL_MARKER__ = true;
      this.onmessage = typeof onmessage === 'function' ? onmessage : function () {};
      let nextIndex = 0;
      const early = new Map();
      const receive = (data) => {
        if (data.id < nextIndex) return;
        early.set(data.id, data.message);
        while (early.has(nextIndex)) {
          const message = early.get(nextIndex);
          early.delete(nextIndex);
          nextIndex += 1;
          // A failing handler must not hold back the messages after it.
          try {
            this.onmessage(message);
          } catch (reason) {
            console.error(reason);
          }
        }
      };
      Object.defineProperty(this, 'id', {
        value: internals.transformCallback(receive, false),
        enumerable: true,
      });
    }
  }

  define(
    'ipc',
    Object.freeze(function ipc(message) {
      internals.postMessage(message);
    }),
  );
  define('convertFileSrc', function convertFileSrc(filePath, protocol = 'asset') {
    return protocol + '://localhost/' + encodeURIComponent(filePath);
  });
  define('Channel', Channel);
})();
