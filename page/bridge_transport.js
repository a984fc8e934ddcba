// Carries bridge calls to the native side. Each call is posted to the "ipc" scheme; if that
// request fails at the network level (scheme blocked, refused by the content security policy),
// the page switches for good to the "ipc" message handler and re-sends the call there.
(function () {
  const internals = window.__NATIVE_INTERNALS__;
  const invokeKey = internals.takeInvokeKey();
  // Taken now, so that wrappers the page later puts around fetch never see bridge calls or the key.
  const fetchIpc = window.fetch.bind(window);
  let customProtocolIpcBlocked = false;

  // Type tags rather than instanceof, so values made in another frame are recognised too.
  function typeTag(value) {
    return Object.prototype.toString.call(value).slice(8, -1);
  }

  function isBytes(value) {
    return typeTag(value) === 'ArrayBuffer' || ArrayBuffer.isView(value);
  }

  function asUint8Array(bytes) {
    return ArrayBuffer.isView(bytes)
      ? new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength)
      : new Uint8Array(bytes);
  }

  // JSON.stringify replacer: the page-side forms the native argument readers expect.
  function toIpcValue(key, value) {
    if (value === null || typeof value !== 'object') return value;
    switch (typeTag(value)) {
      case 'Map':
        return Object.fromEntries(value);
      case 'Uint8Array':
        return Array.from(value);
      case 'ArrayBuffer':
        return Array.from(new Uint8Array(value));
    }
    if (typeof value.__NATIVE_TO_IPC_KEY__ === 'function') return value.__NATIVE_TO_IPC_KEY__();
    if ('__NATIVE_CHANNEL_MARKER__' in value && typeof value.id === 'number') {
      return '__CHANNEL__:' + value.id;
    }
    return value;
  }

  // Whether the replacer could change anything: not for a plain object whose members are all
  // primitives, the shape of most calls, which then skips a replacer call per member.
  function needsReplacer(payload) {
    if (payload === null || typeof payload !== 'object' || typeTag(payload) !== 'Object') return true;
    if (typeof payload.__NATIVE_TO_IPC_KEY__ === 'function' || '__NATIVE_CHANNEL_MARKER__' in payload) {
      return true;
    }
    for (const key in payload) {
      const value = payload[key];
      if (value !== null && typeof value === 'object') return true;
    }
    return false;
  }

  function toJson(payload) {
    return needsReplacer(payload) ? JSON.stringify(payload, toIpcValue) : JSON.stringify(payload);
  }

  // Byte payloads travel as raw bodies, everything else as JSON.
  function processIpcMessage(payload) {
    if (isBytes(payload)) return { contentType: 'application/octet-stream', body: payload };
    if (Array.isArray(payload)) {
      // A list of byte values; as a fetch body a plain array would become the text "1,2,3".
      return { contentType: 'application/octet-stream', body: Uint8Array.from(payload) };
    }
    return { contentType: 'application/json', body: toJson(payload) };
  }

  function requestHeaders(message, contentType) {
    const base = {
      'Content-Type': contentType,
      'Native-Callback': String(message.callback),
      'Native-Error': String(message.error),
      'Native-Invoke-Key': invokeKey,
    };
    // A plain record is enough for fetch; a Headers object costs more per call.
    const extra = message.options && message.options.headers;
    if (!extra) return base;
    // set() matches names case-insensitively, so "content-type" replaces the default instead of
    // adding a second value; an invalid name or value throws before anything is sent.
    const headers = new Headers(base);
    new Headers(extra).forEach((value, name) => headers.set(name, value));
    return headers;
  }

  function deliver(id, value) {
    const callback = window['_' + id];
    if (typeof callback === 'function') {
      callback(value);
    } else {
      console.warn(
        'bridge: no callback _' + id + ' for a native answer (was the page reloaded while the ' +
          'command ran?); the answer is dropped',
      );
    }
  }

  // The media type without parameters: "application/json; charset=utf-8" is JSON too.
  function mediaType(response) {
    const header = response.headers.get('Content-Type') || '';
    return header.split(',')[0].split(';')[0].trim().toLowerCase();
  }

  function readAnswer(response, message) {
    const id = response.headers.get('Native-Response') === 'ok' ? message.callback : message.error;
    const type = mediaType(response);
    const body =
      type === 'application/json'
        ? response.json()
        : type === 'text/plain'
          ? response.text()
          : response.arrayBuffer();
    // A body that cannot be read still settles the call, as a rejection.
    return body.then(
      (value) => deliver(id, value),
      (reason) => deliver(message.error, reason),
    );
  }

  function sendOverScheme(message) {
    const { contentType, body } = processIpcMessage(message.payload);
    const headers = requestHeaders(message, contentType);
    fetchIpc('ipc://localhost/' + encodeURIComponent(message.cmd), { method: 'POST', body, headers }).then(
      (response) => readAnswer(response, message),
      () => {
        if (!customProtocolIpcBlocked) {
          customProtocolIpcBlocked = true;
          console.warn(
            'bridge: the ipc scheme request failed; this page now sends every call through the ' +
              'ipc message handler',
          );
        }
        postMessage(message);
      },
    );
  }

  function sendOverMessage(message) {
    const payload = isBytes(message.payload) ? asUint8Array(message.payload) : message.payload;
    const text = JSON.stringify(
      {
        cmd: message.cmd,
        callback: message.callback,
        error: message.error,
        options: Object.assign({}, message.options, { customProtocolIpcBlocked }),
        payload,
        __NATIVE_INVOKE_KEY__: invokeKey,
      },
      toIpcValue,
    );
    window.ipc.postMessage(text);
  }

  function postMessage(message) {
    try {
      if (customProtocolIpcBlocked) sendOverMessage(message);
      else sendOverScheme(message);
    } catch (reason) {
      // An unserializable payload, a bad header or a missing message handler rejects the call
      // instead of leaving it pending for ever.
      deliver(message.error, reason);
    }
  }

  Object.defineProperty(internals, 'postMessage', {
    value: postMessage,
    writable: false,
    configurable: true,
  });
})();
