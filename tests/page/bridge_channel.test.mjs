// Channels: the page end of a native message stream, fed by the scripts the native side evaluates
// for each message, delivered in send order whatever order the fetches finish in.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { createPage, nativeResponse, plain, settle } from './helpers/page.mjs';

function channelPage() {
  const page = createPage();
  page.loadBridge();
  const received = [];
  const channel = page.run('new window.__NATIVE_INTERNALS__.Channel()');
  channel.onmessage = (message) => received.push(plain(message));
  return { page, channel, received };
}

// The script the native side evaluates for message `index` held under data id `dataId`.
function nativeSend(page, channel, index, dataId) {
  page.run(
    `window.__NATIVE_INTERNALS__.invoke("plugin:__NATIVE_CHANNEL__|fetch", null, ` +
      `{headers: {"Native-Channel-Id": "${dataId}"}}).then((response) => { ` +
      `window["_${channel.id}"]({message: response, id: ${index}}); }, console.error)`,
  );
}

describe('Channel', () => {
  test('has a lasting callback id, the marker and a no-op onmessage', () => {
    const page = createPage();
    page.loadBridge();
    const channel = page.run('new window.__NATIVE_INTERNALS__.Channel()');
    assert.equal(channel.__NATIVE_CHANNEL_MARKER__, true);
    assert.equal(typeof channel.id, 'number');
    channel.onmessage('ignored');
    page.window[`_${channel.id}`]({ message: 'm', id: 0 });
    assert.equal(typeof page.window[`_${channel.id}`], 'function', 'still there after a message');
  });

  test('each message is fetched with its data id and a null payload', () => {
    const { page, channel } = channelPage();
    nativeSend(page, channel, 0, 41);
    const { url, init } = page.requests[0];
    assert.equal(url, 'ipc://localhost/plugin%3A__NATIVE_CHANNEL__%7Cfetch');
    assert.equal(init.headers.get('native-channel-id'), '41');
    assert.equal(init.body, 'null');
  });

  // The order the three fetches finish in, and how many messages onmessage has seen after each.
  const completions = [
    { order: [0, 1, 2], delivered: [1, 2, 3] },
    { order: [2, 1, 0], delivered: [0, 0, 3] },
    { order: [1, 0, 2], delivered: [0, 2, 3] },
    { order: [0, 2, 1], delivered: [1, 1, 3] },
  ];
  for (const { order, delivered } of completions) {
    test(`fetches finishing in the order ${order} are delivered in send order`, async () => {
      const { page, channel, received } = channelPage();
      [0, 1, 2].forEach((index) => nativeSend(page, channel, index, 100 + index));
      for (const [step, index] of order.entries()) {
        page.requests[index].resolve(nativeResponse({ body: JSON.stringify({ n: index }) }));
        await settle();
        assert.equal(received.length, delivered[step], `after message ${index}`);
      }
      assert.deepEqual(received, [{ n: 0 }, { n: 1 }, { n: 2 }]);
    });
  }

  test('a message delivered twice is passed on once', () => {
    const { page, channel, received } = channelPage();
    const deliver = (id) => page.window[`_${channel.id}`]({ message: id, id });
    [0, 1, 0, 1, 2].forEach(deliver);
    assert.deepEqual(received, [0, 1, 2]);
  });

  test('a failing onmessage does not hold back later messages', () => {
    const { page, channel } = channelPage();
    const received = [];
    channel.onmessage = (message) => {
      received.push(message);
      if (message === 'a') throw new Error('handler failed');
    };
    const deliver = (message, id) => page.window[`_${channel.id}`]({ message, id });
    deliver('b', 1);
    deliver('a', 0);
    deliver('c', 2);
    assert.deepEqual(received, ['a', 'b', 'c']);
    assert.equal(page.consoleCalls.filter((call) => call.level === 'error').length, 1);
  });
});
