// page/native.d.ts against the API object the page really gets: the typed example page and the
// demo page's scripts that opt in with `// @ts-check` compile under `tsc --strict`, every
// namespace declares exactly the members the script defines, and every class declares exactly
// the methods and statics the script gives it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { createPage, sourceDir } from './helpers/page.mjs';

// Debian's node-typescript lives outside Node's own search path.
const require = createRequire(import.meta.url);
const ts = (() => {
  try {
    return require('typescript');
  } catch {
    return require('/usr/share/nodejs/typescript');
  }
})();

const kDemoSite = path.join(sourceDir, 'demo/site');
const kFiles = [
  ...['page/native.d.ts', 'tests/page/typed/typed_example.ts'].map((file) => path.join(sourceDir, file)),
  ...fs.readdirSync(kDemoSite).filter((file) => file.endsWith('.js')).map((file) => path.join(kDemoSite, file)),
];

const program = ts.createProgram(kFiles, {
  strict: true,
  noEmit: true,
  allowJs: true,
  // Each demo script opts in with `// @ts-check`.
  checkJs: false,
  target: ts.ScriptTarget.ES2022,
  lib: ['lib.es2022.d.ts', 'lib.dom.d.ts'],
  types: [],
});
const checker = program.getTypeChecker();

function nativeType(name) {
  const declarations = program.getSourceFile(kFiles[0]).statements;
  const native = declarations.find((statement) => ts.isModuleDeclaration(statement) && statement.name.text === 'Native');
  const symbol = checker.getSymbolAtLocation(native.name);
  const member = checker.getExportsOfModule(symbol).find((each) => each.name === name);
  assert.ok(member, `Native.${name} is declared`);
  return checker.getDeclaredTypeOfSymbol(member);
}

// Helpers the shell script keeps on its classes, which are not for pages and stay undeclared.
const kUndeclaredHelpers = ['frozenArgs', 'insertListener', 'onceWrapper'];

const names = (symbols) => symbols.map((symbol) => symbol.name).sort();
// Declared as a method, not as a property that holds a function (such as `onmessage`).
const isMethod = (symbol) => (symbol.flags & ts.SymbolFlags.Method) !== 0;

// The methods along a runtime prototype chain, up to the page's Object.prototype (the last link).
function runtimeMethods(prototype) {
  const found = new Set();
  for (let p = prototype; Object.getPrototypeOf(p) !== null; p = Object.getPrototypeOf(p)) {
    for (const name of Object.getOwnPropertyNames(p)) {
      const descriptor = Object.getOwnPropertyDescriptor(p, name);
      if (name !== 'constructor' && typeof descriptor.value === 'function' && !kUndeclaredHelpers.includes(name)) {
        found.add(name);
      }
    }
  }
  return [...found].sort();
}

// The static functions of a class and of the classes it extends (each has its own `prototype`,
// which the page's Function.prototype at the end of the chain has not).
function runtimeStatics(constructor) {
  const found = new Set();
  for (let c = constructor; Object.hasOwn(c, 'prototype'); c = Object.getPrototypeOf(c)) {
    for (const name of Object.getOwnPropertyNames(c)) {
      if (!['length', 'name', 'prototype'].includes(name) && typeof c[name] === 'function') found.add(name);
    }
  }
  return [...found].sort();
}

test('the typed example page and the demo page compile against the declarations under --strict', () => {
  const diagnostics = ts.getPreEmitDiagnostics(program);
  const text = ts.formatDiagnostics(diagnostics, {
    getCanonicalFileName: (f) => f,
    getCurrentDirectory: () => sourceDir,
    getNewLine: () => '\n',
  });
  assert.equal(text, '');
});

test('every namespace and class is declared as the script defines it', () => {
  const page = createPage();
  page.loadAll();
  const api = page.window.__NATIVE__;
  const apiType = nativeType('Api');
  const location = program.getSourceFile(kFiles[0]);
  assert.deepEqual(names(checker.getPropertiesOfType(apiType)), Object.keys(api).sort());
  for (const namespaceSymbol of checker.getPropertiesOfType(apiType)) {
    const namespaceType = checker.getTypeOfSymbolAtLocation(namespaceSymbol, location);
    const runtime = api[namespaceSymbol.name];
    const declared = checker.getPropertiesOfType(namespaceType);
    assert.deepEqual(names(declared), Object.keys(runtime).sort(), `members of ${namespaceSymbol.name}`);
    for (const member of declared) {
      const value = runtime[member.name];
      if (typeof value !== 'function' || !value.prototype || !/^[A-Z]/.test(member.name)) continue;
      // A class: its statics and its instances' methods.
      const what = `${namespaceSymbol.name}.${member.name}`;
      const classType = checker.getTypeOfSymbolAtLocation(member, location);
      const statics = checker.getPropertiesOfType(classType).filter(isMethod);
      assert.deepEqual(names(statics), runtimeStatics(value), `statics of ${what}`);
      const instanceType = classType.getConstructSignatures()[0].getReturnType();
      const methods = checker.getPropertiesOfType(instanceType).filter(isMethod);
      assert.deepEqual(names(methods), runtimeMethods(value.prototype), `methods of ${what}`);
    }
  }
});
