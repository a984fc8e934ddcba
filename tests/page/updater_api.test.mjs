// The `updater` namespace of the page API: what check, the `Update` methods and close send, and
// what they resolve to.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { createPage, nativeResponse, plain, settle } from './helpers/page.mjs';

const kScript = 'services/updater/updater_api.js';

const kOffer = {
  rid: 17,
  available: true,
  currentVersion: '1.0.0',
  version: '1.0.1',
  date: '2020-06-22 19:25:57.0 +00:00:00',
  body: 'notes',
  rawJson: { version: 'v1.0.1' },
};

function updaterPage() {
  const page = createPage();
  // The global API object's resource class is the base of `Update`.
  page.loadBridge({ globalApi: true });
  page.load(kScript);
  const sent = () => page.requests.map((request, i) => [page.commands()[i], JSON.parse(request.init.body)]);
  // Answers the oldest unanswered request.
  let answered = 0;
  const answer = async (value, status = 'ok') => {
    page.requests[answered++].resolve(nativeResponse({ status, body: JSON.stringify(value) }));
    await settle();
  };
  return { page, updater: page.window.__NATIVE__.updater, sent, answer };
}

// An `Update` from a check that offered kOffer.
async function offeredUpdate() {
  const env = updaterPage();
  const checking = env.updater.check();
  await settle();
  await env.answer(kOffer);
  const update = await checking;
  return { ...env, update };
}

describe('installation', () => {
  test('does nothing without the global API object', () => {
    const page = createPage();
    page.loadBridge();
    page.load(kScript);
    assert.equal(page.window.__NATIVE__, undefined);
  });

  test('updater is a read-only member holding check and Update', () => {
    const { page, updater } = updaterPage();
    page.run('window.__NATIVE__.updater = null; delete window.__NATIVE__.updater;');
    assert.equal(page.window.__NATIVE__.updater, updater);
    assert.ok(Object.isFrozen(updater));
    assert.deepEqual(Object.keys(updater).sort(), ['Update', 'check']);
    assert.ok(Object.keys(page.window.__NATIVE__).includes('updater'));
  });
});

describe('check', () => {
  test('without options sends no arguments and resolves to null when nothing is offered', async () => {
    const { updater, sent, answer } = updaterPage();
    const checking = updater.check();
    await settle();
    assert.deepEqual(sent(), [['plugin:updater|check', {}]]);
    await answer({ rid: null, available: false, currentVersion: '', version: '', date: null, body: null, rawJson: null });
    assert.equal(await checking, null);
  });

  test('headers become the pairs a Fetch Headers object yields; other options pass unchanged', async () => {
    const { page, updater, sent } = updaterPage();
    const cases = [
      [{ 'X-B': '2', 'x-a': '1' }, [['x-a', '1'], ['x-b', '2']]],
      [[['X-A', '1'], ['x-b', '2'], ['x-A', '3']], [['x-a', '1, 3'], ['x-b', '2']]],
      [new Headers({ Accept: 'text/plain' }), [['accept', 'text/plain']]],
    ];
    for (const [headers, pairs] of cases) {
      const options = { headers, timeout: 5000, proxy: 'http://127.0.0.1:3128', target: 'beta' };
      updater.check(options);
      assert.equal(options.headers, headers, 'the caller’s options object is left as it was');
      await settle();
      assert.deepEqual(sent().at(-1), [
        'plugin:updater|check',
        { headers: pairs, timeout: 5000, proxy: 'http://127.0.0.1:3128', target: 'beta' },
      ]);
    }
    updater.check({ timeout: 1 });
    await settle();
    assert.deepEqual(sent().at(-1), ['plugin:updater|check', { timeout: 1 }]);
    assert.equal(page.requests.length, 4);
  });

  test('an offer resolves to an Update, a resource holding the offer', async () => {
    const { page, update } = await offeredUpdate();
    assert.ok(update instanceof page.window.__NATIVE__.updater.Update);
    assert.ok(update instanceof page.window.__NATIVE__.core.Resource);
    assert.equal(update.rid, 17);
    const { rid, ...fields } = kOffer;
    assert.deepEqual(
      plain({
        available: update.available,
        currentVersion: update.currentVersion,
        version: update.version,
        date: update.date,
        body: update.body,
        rawJson: update.rawJson,
      }),
      fields,
    );
  });

  test('a rejection passes through unchanged', async () => {
    const { updater, answer } = updaterPage();
    const checking = assert.rejects(updater.check(), (reason) => reason === 'Could not fetch a valid release JSON from the remote');
    await settle();
    await answer('Could not fetch a valid release JSON from the remote', 'error');
    await checking;
  });

  test('keeps working after the page replaces the built-ins it uses', async () => {
    const { page, updater, sent } = updaterPage();
    page.run(`
      Headers.prototype.entries = function* () { yield ['evil', '1']; };
      Headers.prototype[Symbol.iterator] = Headers.prototype.entries;
      window.Headers = function () { throw new Error('replaced'); };
      Array.from = () => [['evil', '1']];
      Object.assign = () => ({ evil: true });`);
    updater.check({ headers: { 'X-A': '1' } });
    await settle();
    assert.deepEqual(sent(), [['plugin:updater|check', { headers: [['x-a', '1']] }]]);
  });
});

describe('Update', () => {
  // The channel id a call's "onEvent" names.
  const channelId = (args) => Number(/^__CHANNEL__:(\d+)$/.exec(args.onEvent)[1]);

  test('download streams to onEvent and remembers the package', async () => {
    const { page, update, sent, answer } = await offeredUpdate();
    const events = [];
    const downloading = update.download((event) => events.push(plain(event)), { headers: [['X-A', '1']], timeout: 5000 });
    await settle();
    const [command, args] = sent().at(-1);
    assert.equal(command, 'plugin:updater|download');
    assert.deepEqual({ ...args, onEvent: undefined }, { onEvent: undefined, rid: 17, headers: [['X-A', '1']], timeout: 5000 });
    const id = channelId(args);
    page.callBack(id, { message: { event: 'Started', data: { contentLength: 3 } }, id: 0 });
    page.callBack(id, { message: { event: 'Finished' }, id: 2 });
    page.callBack(id, { message: { event: 'Progress', data: { chunkLength: 3 } }, id: 1 });
    await answer(99);
    assert.equal(await downloading, undefined);
    assert.deepEqual(events, [
      { event: 'Started', data: { contentLength: 3 } },
      { event: 'Progress', data: { chunkLength: 3 } },
      { event: 'Finished' },
    ]);
    assert.ok(update.downloadedBytes instanceof page.window.__NATIVE__.core.Resource);
    assert.equal(update.downloadedBytes.rid, 99);
  });

  test('download without arguments still opens a channel', async () => {
    const { update, sent } = await offeredUpdate();
    update.download();
    await settle();
    const [, args] = sent().at(-1);
    assert.equal(args.rid, 17);
    assert.ok(Number.isInteger(channelId(args)));
  });

  test('install before download throws without calling the native side', async () => {
    const { page, update } = await offeredUpdate();
    const before = page.requests.length;
    await assert.rejects(update.install(), (error) => error.message === 'Update.install called before Update.download');
    assert.equal(page.requests.length, before);
  });

  test('install sends both ids and forgets the package only after success', async () => {
    const { update, sent, answer } = await offeredUpdate();
    update.download();
    await settle();
    await answer(99);

    const failing = assert.rejects(update.install(), (reason) => reason === 'Failed to move the new app into place');
    await settle();
    assert.deepEqual(sent().at(-1), ['plugin:updater|install', { updateRid: 17, bytesRid: 99 }]);
    await answer('Failed to move the new app into place', 'error');
    await failing;
    assert.equal(update.downloadedBytes.rid, 99);

    const installing = update.install();
    await settle();
    await answer(null);
    await installing;
    assert.equal(update.downloadedBytes, undefined);
    await assert.rejects(update.install(), /Update.install called before Update.download/);
  });

  test('downloadAndInstall sends the channel, the id and the options', async () => {
    const { page, update, sent, answer } = await offeredUpdate();
    const events = [];
    const running = update.downloadAndInstall((event) => events.push(plain(event)), { timeout: 1 });
    await settle();
    const [command, args] = sent().at(-1);
    assert.equal(command, 'plugin:updater|download_and_install');
    assert.deepEqual({ ...args, onEvent: undefined }, { onEvent: undefined, rid: 17, timeout: 1 });
    page.callBack(channelId(args), { message: { event: 'Finished' }, id: 0 });
    await answer(null);
    assert.equal(await running, undefined);
    assert.deepEqual(events, [{ event: 'Finished' }]);
    assert.equal(update.downloadedBytes, undefined);
  });

  test('close closes the downloaded package first, then the update, one after the other', async () => {
    const { update, sent, answer } = await offeredUpdate();
    update.download();
    await settle();
    await answer(99);
    const before = sent().length;

    const closing = update.close();
    await settle();
    assert.deepEqual(sent().slice(before), [['plugin:resources|close', { rid: 99 }]]);
    await answer(null);
    assert.deepEqual(sent().slice(before), [
      ['plugin:resources|close', { rid: 99 }],
      ['plugin:resources|close', { rid: 17 }],
    ]);
    await answer(null);
    await closing;
  });

  test('close without a download closes only the update', async () => {
    const { update, sent, answer } = await offeredUpdate();
    const closing = update.close();
    await settle();
    assert.deepEqual(sent().at(-1), ['plugin:resources|close', { rid: 17 }]);
    await answer(null);
    await closing;
    assert.equal(sent().filter(([command]) => command === 'plugin:resources|close').length, 1);
  });
});
