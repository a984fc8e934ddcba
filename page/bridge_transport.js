// Carries bridge calls to the native side. Each call is posted to the "ipc" scheme; if that
// request fails at the network level (scheme blocked, refused by the content security policy),
// the page switches for good to the "ipc" message handler and re-sends the call there.
//
// The invoke key must stay out of the page's reach, and this script shares its realm with the
// page: every built-in it uses on the way to the native side is taken here, before any page script
// runs, and called through Reflect.apply; the objects that carry the key have no prototype, so no
// getter or setter the page puts on Object.prototype runs on them; and the posted message gets the
// key spliced into its text only after the page's values are serialized.
(function () {
  const internals = window.__NATIVE_INTERNALS__;
  const invokeKey = internals.takeInvokeKey();

  const apply = Reflect.apply;
  const stringify = JSON.stringify;
  const objectToString = Object.prototype.toString;
  const stringSlice = String.prototype.slice;
  const promiseThen = Promise.prototype.then;
  const fetchIpc = window.fetch;
  const HeadersClass = window.Headers;
  const headersForEach = HeadersClass.prototype.forEach;
  // Made by the web view before this script runs; absent when it has no message handler.
  const messageHandler = window.ipc;
  const postToHandler = messageHandler && messageHandler.postMessage;
  const keyMember = '{"__NATIVE_INVOKE_KEY__":' + stringify(invokeKey) + ',';
  // The bridge's own headers by their lower-case names (as Headers gives names out), which the
  // page's options.headers replace.
  const kOwnHeaders = {
    __proto__: null,
    'content-type': 'Content-Type',
    'native-callback': 'Native-Callback',
    'native-error': 'Native-Error',
    'native-invoke-key': 'Native-Invoke-Key',
  };
  // What the native side ends a dropped call with (a wrong invoke key): not an answer. The call
  // stays pending and this page keeps its transport.
  const kDroppedStatus = 204;

  let customProtocolIpcBlocked = false;

  // This document's own number, sent with every posted call: the answer's script delivers only
  // where it finds it, since a reload can overtake answers on their way to the page. Not a secret,
  // only different from the next document's.
  const documentToken = (Math.random() * 0x100000000) >>> 0;
  Object.defineProperty(internals, 'documentToken', { value: documentToken });

  // Type tags rather than instanceof, so values made in another frame are recognised too.
  function typeTag(value) {
    return apply(stringSlice, apply(objectToString, value, []), [8, -1]);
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
    return needsReplacer(payload) ? stringify(payload, toIpcValue) : stringify(payload);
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

  // A plain record without a prototype: fetch reads only its own members.
  function requestHeaders(message, contentType) {
    const headers = {
      __proto__: null,
      'Content-Type': contentType,
      'Native-Callback': '' + message.callback,
      'Native-Error': '' + message.error,
      'Native-Invoke-Key': invokeKey,
    };
    const extra = message.options && message.options.headers;
    if (!extra) return headers;
    // Read through a Headers object of their own, which never sees the bridge's: names come out
    // in lower case, so "content-type" replaces the default instead of adding a second value,
    // and an invalid name or value throws before anything is sent.
    apply(headersForEach, new HeadersClass(extra), [
      (value, name) => {
        const own = kOwnHeaders[name];
        if (own !== undefined) delete headers[own];
        headers[name] = value;
      },
    ]);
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

  // The answer to a posted call: its script only calls this. The engine compiles every evaluated
  // script anew, and a function of its own in each answer costs tens of microseconds per call.
  Object.defineProperty(internals, 'deliverAnswer', {
    value: function deliverAnswer(document, id, value) {
      if (document === documentToken) deliver(id, value);
    },
  });

  // The media type without parameters: "application/json; charset=utf-8" is JSON too.
  function mediaType(response) {
    const header = response.headers.get('Content-Type') || '';
    return header.split(',')[0].split(';')[0].trim().toLowerCase();
  }

  function readAnswer(response, message) {
    if (response.status === kDroppedStatus) return undefined;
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
    const init = { __proto__: null, method: 'POST', body, headers: requestHeaders(message, contentType) };
    const url = 'ipc://localhost/' + encodeURIComponent(message.cmd);
    const request = apply(fetchIpc, window, [url, init]);
    apply(promiseThen, request, [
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
    ]);
  }

  function sendOverMessage(message) {
    if (typeof postToHandler !== 'function') throw new TypeError('bridge: the page has no ipc message handler');
    const payload = isBytes(message.payload) ? asUint8Array(message.payload) : message.payload;
    const options = Object.assign({}, message.options, { customProtocolIpcBlocked });
    const posted = {
      __proto__: null,
      cmd: message.cmd,
      callback: message.callback,
      error: message.error,
      options,
      payload,
      document: documentToken,
    };
    // The page's values, serialized without the key: "{...}", never empty (the ids are there).
    const replacer = needsReplacer(payload) || needsReplacer(options) ? toIpcValue : undefined;
    const text = stringify(posted, replacer);
    apply(postToHandler, messageHandler, [keyMember + apply(stringSlice, text, [1])]);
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
