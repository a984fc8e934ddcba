// The shapes every namespace of the global object shares.

// A namespace: a frozen object without prototype holding the members, with each enumeration
// exposed as a read-only getter.
export function namespace(members, enumerations = {}) {
  const result = Object.create(null);
  for (const [name, value] of Object.entries(members)) {
    Object.defineProperty(result, name, { value, enumerable: true });
  }
  for (const [name, value] of Object.entries(enumerations)) {
    Object.defineProperty(result, name, { get: () => value, enumerable: true });
  }
  return Object.freeze(result);
}

// An enumeration of names to values that nobody can change.
export function enumeration(entries) {
  return Object.freeze(Object.assign(Object.create(null), entries));
}

// An enumeration of string values, each under the member that is the value with a capital first
// letter.
export function capitalizedEnumeration(values) {
  return enumeration(Object.fromEntries(values.map((value) => [value[0].toUpperCase() + value.slice(1), value])));
}

// "setAlwaysOnTop" gives "set_always_on_top": the command names of camelCase methods.
export function snakeCase(name) {
  return name.replace(/[A-Z]/g, (letter) => '_' + letter.toLowerCase());
}
